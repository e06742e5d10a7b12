/*
 * Reads command-line values against fixed grammars and returns nothing unless the whole text fits.
 * The readers walk the text with skipDigits, which shares its index with them, and leave the
 * conversion itself to readDecimal or std::from_chars once the form is known to be right.
 */
#include "app/option_values.hpp"

#include <charconv>
#include <cmath>

#include "platform/core/decimal_text.hpp"

namespace egg {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// How many digits start text[i...], moving i past them.
size_t skipDigits(std::string_view text, size_t& i) {
  const size_t from = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  return i - from;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = skipDigits(text, i);
  // The index moves past the point before skipDigits reads it, and digits on both sides are
  // summed: 5. and .5 pass with one digit, a lone point fails with none.
  if (i < text.size() && text[i] == '.') digits += skipDigits(text, ++i);
  // Empty text ends here too, so text[0] below has a character to read.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (skipDigits(text, i) == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // readDecimal takes no plus sign; the grammar above has already been checked.
  return readDecimal(text.substr(text[0] == '+' ? 1 : 0));
}

std::optional<double> parseDecimalOrFraction(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return parseDecimal(text);
  const auto over = parseDecimal(text.substr(0, slash));
  const auto under = parseDecimal(text.substr(slash + 1));  // a second slash makes this fail
  if (!over || !under || *under == 0) return std::nullopt;
  const double value = *over / *under;
  // Two finite numbers can still overflow: 1e300/1e-300 divides to infinity.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<uint64_t> parseWholeNumber(std::string_view text) {
  size_t i = 0;
  if (skipDigits(text, i) == 0 || i != text.size()) return std::nullopt;
  uint64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone may still be too many: 18446744073709551616 is out of range.
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isIdentifier(std::string_view text) {
  if (text.empty() || isDigit(text[0])) return false;
  for (const char c : text)
    if (!isDigit(c) && c != '_' && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) return false;
  return true;
}

}  // namespace egg
