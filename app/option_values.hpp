#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace egg {

// The kinds of value the command line takes, each read strictly: nothing before or after the
// value (no spaces), no hexadecimal, nothing that is not finite.

// An optional sign, digits with an optional point, an optional exponent: 2, -0.5, 1e-3, +40.
std::optional<double> parseDecimal(std::string_view text);

// A decimal, or a fraction of two like 1/60 (frame times read best that way); finite.
std::optional<double> parseDecimalOrFraction(std::string_view text);

// Digits only, 0 to 18446744073709551615.
std::optional<uint64_t> parseWholeNumber(std::string_view text);

// Letters, digits and '_', not starting with a digit: a class or method name.
bool isIdentifier(std::string_view text);

}  // namespace egg
