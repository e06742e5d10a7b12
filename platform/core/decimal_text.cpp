#include "platform/core/decimal_text.hpp"

#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace egg {

std::optional<double> readDecimal(std::string_view text) {
  // Not every standard library reads floating point with from_chars: a stream in the classic
  // locale reads the same texts on all of them.
  if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value = 0;
  in >> std::noskipws >> value;
  if (in.fail() || !std::isfinite(value)) return std::nullopt;
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

}  // namespace egg
