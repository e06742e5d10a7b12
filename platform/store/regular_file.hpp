#pragma once
#include <cstddef>
#include <string>

namespace egg {

enum class RegularFileRead { Ok, Missing, NotRegular, TooLarge, Unreadable };

// Reads the whole of a regular file of at most `maxBytes` into `bytes`. Anything else in its
// place, a folder, a FIFO or a device, is refused without reading from it or waiting on it, and
// never more than maxBytes + 1 bytes are read. On a refusal `why` says what is wrong (without the
// path) and `bytes` is left alone.
RegularFileRead readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string* why);

}  // namespace egg
