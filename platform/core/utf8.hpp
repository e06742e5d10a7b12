#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace egg {

// Bytes of the well-formed UTF-8 character that starts at text[at] (1 to 4), or 0 when none does
// there: a stray continuation byte, a sequence cut short, an overlong form, a surrogate or a
// value past U+10FFFF. `codePoint`, when given, gets the character.
size_t utf8SequenceLength(std::string_view text, size_t at, uint32_t* codePoint = nullptr);

// Whether all of `text` is well-formed UTF-8.
bool isUtf8(std::string_view text);

}  // namespace egg
