// The kinds of value the command line takes, read strictly: what passes, and what is refused
// though a lenient reader (strtod, strtoull) would take it.
#include "app/option_values.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace egg {
namespace {

// Runs tables of texts through the number parsers and the identifier check, with nullopt as the
// expected answer for a refused text. The first table holds two answers per text: a quotient is
// taken by parseDecimalOrFraction alone, while a plain decimal must come out the same from both.
TEST(OptionValues, DecimalsAndFractions) {
  const struct {
    std::string text;
    std::optional<double> decimal;   // parseDecimal
    // "-1/-4" is 0.25 here. "1e308/1e-10" has two finite halves, but their quotient, 1e318, is
    // past the largest double (about 1.8e308), so it is refused.
    std::optional<double> fraction;  // parseDecimalOrFraction
  } cases[] = {
      {"2", 2, 2},
      {"-0.5", -0.5, -0.5},
      {"+40", 40, 40},
      {".25", 0.25, 0.25},
      {"3.", 3, 3},
      {"1e-3", 1e-3, 1e-3},
      {"2.5E+1", 25, 25},
      {"1/60", std::nullopt, 1.0 / 60},
      {"-1/-4", std::nullopt, 0.25},
      {"1e308/1e-10", std::nullopt, std::nullopt},  // infinite
      {"1/0", std::nullopt, std::nullopt},
      {"1/2/3", std::nullopt, std::nullopt},
      {"/60", std::nullopt, std::nullopt},
      {"1e400", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"0x1p-6", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt},
      {"1e+", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
      {std::string("1\0", 2), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Exact equality, not a tolerance: the parsed value must be the very double the compiler makes
    // of the literal.
    EXPECT_EQ(parseDecimal(c.text), c.decimal);
    EXPECT_EQ(parseDecimalOrFraction(c.text), c.fraction);
  }
}

TEST(OptionValues, WholeNumbersAreDigitsThatFitSixtyFourBits) {
  const struct {
    std::string text;
    // 2^64 - 1 is the last value taken; one more must give nullopt, not wrap round to 0.
    std::optional<uint64_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"-5", std::nullopt},
      {" -5", std::nullopt},  // strtoull skips the space and wraps the minus round to 2^64 - 5
      {"+5", std::nullopt},
      {"5x", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(parseWholeNumber(c.text), c.value);
  }
}

TEST(OptionValues, IdentifiersNameClassesAndMethods) {
  for (const char* yes : {"LevelManager", "GameStart", "_x", "a1_b2"}) EXPECT_TRUE(isIdentifier(yes)) << yes;
  // Letters are ASCII only, so the two UTF-8 bytes of an accented e are refused, as is a line
  // break after a good name.
  for (const char* no : {"", "1st", "Level-Manager", "A.B", "a b", "caf\xC3\xA9", "x\n"})
    EXPECT_FALSE(isIdentifier(no)) << no;
}

}  // namespace
}  // namespace egg
