#include "platform/core/decimal_text.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace egg {

std::optional<double> readDecimal(std::string_view text) {
  if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  double value = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // Locale-free and allocation-free: meshes are parsed as their copies are made in play.
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
#else
  // Not every standard library reads floating point with from_chars: a stream in the classic
  // locale reads the same texts.
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  in >> std::noskipws >> value;
  if (in.fail() || !std::isfinite(value)) return std::nullopt;
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
#endif
  return value;
}

}  // namespace egg
