#pragma once
#include <string>
#include <string_view>

namespace egg {

// `text` as a message may show it: control characters (C0, DEL, C1) and bytes that are not UTF-8
// are written as \xNN, so a value from a command line or a file cannot move the cursor, clear the
// screen or retitle the terminal that reads the message.
std::string printable(std::string_view text);

// Whether `text` holds a control character: a byte below 0x20, or DEL.
bool hasControlCharacter(std::string_view text);

}  // namespace egg
