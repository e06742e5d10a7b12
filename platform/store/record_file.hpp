#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace egg {

// One typed record in a small binary file, all fields little-endian:
//   "EGGR" | version u16 | type tag u32 | payload length u32 | payload | CRC-32 of all before it
inline constexpr char kRecordMagic[4] = {'E', 'G', 'G', 'R'};
inline constexpr uint16_t kRecordFormatVersion = 1;
inline constexpr size_t kRecordHeaderSize = 14;
inline constexpr size_t kRecordTrailerSize = 4;
// Records are small; anything larger is refused rather than read into memory.
inline constexpr size_t kRecordMaxPayload = 16u << 20;

enum class RecordReadResult { Ok, Missing, Unreadable, Truncated, BadMagic, BadVersion, WrongType, BadChecksum };

const char* describe(RecordReadResult result);

// CRC-32 (IEEE 802.3, as zlib and PNG use it).
uint32_t recordCrc32(const uint8_t* data, size_t size);

// Writes to path + ".tmp", flushes it to the device, then renames it over `path`: a crash leaves
// either the old file or the new one, never a part.
bool writeRecordFile(const std::string& path, uint32_t typeTag, const std::vector<uint8_t>& payload,
                     std::string* error);

// `payload` is replaced only on Ok. `error` gets a line naming the file and what is wrong.
RecordReadResult readRecordFile(const std::string& path, uint32_t expectedType, std::vector<uint8_t>& payload,
                                std::string* error);

// The checks readRecordFile applies to a file's bytes; reads nothing outside [data, data + size).
RecordReadResult parseRecord(const uint8_t* data, size_t size, uint32_t expectedType, std::vector<uint8_t>& payload,
                             std::string* detail);

}  // namespace egg
