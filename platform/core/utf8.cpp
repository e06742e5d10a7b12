/*
 * Decodes and checks UTF-8 one character at a time: the lead byte gives the length, each
 * continuation byte adds six bits, and the value is then held against the ranges Unicode allows.
 */
#include "platform/core/utf8.hpp"

namespace egg {

// `at` must be below text.size(): the lead byte is read before the length is checked.
size_t utf8SequenceLength(std::string_view text, size_t at, uint32_t* codePoint) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(at);
  size_t n = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    n = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(at + k) & 0x3F);
  }
  // The least value that needs n bytes, indexed by n: C0 80 decodes to 0, below 0x80, so it is
  // refused as overlong.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (codePoint) *codePoint = cp;
  return n;
}

bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // Runs of ASCII are most of any text searched here.
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace egg
