// Decimal numbers read from scene data and the command line: the same texts are accepted on
// every standard library and in every locale, and a text with anything around the number fails.
#include "platform/core/decimal_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace egg {
namespace {

struct DecimalCase {
  const char* text;
  std::optional<double> value;
};

class ReadDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimal, ReadsWholeTextOrNothing) {
  const auto& c = GetParam();
  const auto got = readDecimal(c.text);
  ASSERT_EQ(got.has_value(), c.value.has_value()) << "'" << c.text << "'";
  if (c.value) EXPECT_DOUBLE_EQ(*got, *c.value) << "'" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDecimal,
    testing::Values(DecimalCase{"12", 12.0}, DecimalCase{"-0.5", -0.5}, DecimalCase{".25", 0.25},
                    DecimalCase{"3.", 3.0}, DecimalCase{"3e2", 300.0}, DecimalCase{"1.5E-1", 0.15},
                    DecimalCase{"", std::nullopt}, DecimalCase{"+1", std::nullopt}, DecimalCase{" 1", std::nullopt},
                    DecimalCase{"1 ", std::nullopt}, DecimalCase{"1x", std::nullopt}, DecimalCase{"-", std::nullopt},
                    DecimalCase{"1e999", std::nullopt}, DecimalCase{"abc", std::nullopt},
                    DecimalCase{"1,5", std::nullopt}, DecimalCase{"inf", std::nullopt},
                    DecimalCase{"nan", std::nullopt}, DecimalCase{"0x10", std::nullopt},
                    DecimalCase{"1e", std::nullopt}, DecimalCase{"1e+2", 100.0}, DecimalCase{"--1", std::nullopt}));

// A locale whose decimal mark is a comma changes nothing: scene data is written with points.
TEST(ReadDecimalLocale, PointStillMarksDecimalsUnderCommaLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  const auto got = readDecimal("2.5");
  const auto comma = readDecimal("2,5");
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_TRUE(got.has_value());
  EXPECT_DOUBLE_EQ(*got, 2.5);
  EXPECT_FALSE(comma.has_value());
}

}  // namespace
}  // namespace egg
