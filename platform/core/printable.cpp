#include "platform/core/printable.hpp"

#include <cstdint>

#include "platform/core/utf8.hpp"

namespace egg {

namespace {

// Bytes of the printable character at text[i], or 0 when it is a control character or not UTF-8.
size_t printableLength(std::string_view text, size_t i) {
  uint32_t cp = 0;
  const size_t n = utf8SequenceLength(text, i, &cp);
  if (n == 0 || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return 0;  // C0, DEL, C1
  return n;
}

}  // namespace

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (const size_t n = printableLength(text, i)) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const auto b = static_cast<uint8_t>(text[i++]);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

bool hasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace egg
