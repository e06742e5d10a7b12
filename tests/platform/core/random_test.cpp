/*
 * Checks the random source for repeatability, bounds and rough evenness. Seeds are fixed, so the
 * statistical checks see the same draws on each run of the same generator, and their tolerances
 * need only fit that sequence.
 */
#include "platform/core/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace egg {
namespace {

TEST(RandomSource, SameSeedRepeatsOtherSeedDiffers) {
  Random a(42), b(42), c(43);
  std::vector<uint32_t> sa, sb, sc;
  for (int i = 0; i < 64; ++i) {
    sa.push_back(a.next());
    sb.push_back(b.next());
    sc.push_back(c.next());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  // Reseeding must rewind to the start of the sequence, although 64 values were already drawn.
  a.reseed(42);
  EXPECT_EQ(a.seed(), 42u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(a.next(), sa[i]);
}

struct IntRange {
  int lo, hi;
};
class RandomIntRange : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRange, StaysInsideAndHitsEveryValue) {
  const IntRange r = GetParam();
  Random rng(7);
  std::vector<int> hits(static_cast<size_t>(r.hi - r.lo), 0);
  // With 200 draws per value the fair share is 200, which gives the limits 100 and 300 below. For
  // [-3, 3) that is 6 counters and 1200 draws.
  const int draws = 200 * static_cast<int>(hits.size());
  for (int i = 0; i < draws; ++i) {
    int v = rng.range(r.lo, r.hi);
    ASSERT_GE(v, r.lo);
    ASSERT_LT(v, r.hi);
    ++hits[static_cast<size_t>(v - r.lo)];
  }
  // Roughly even: each value within half of its fair share.
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_GT(hits[i], 100) << "value " << r.lo + static_cast<int>(i);
    EXPECT_LT(hits[i], 300) << "value " << r.lo + static_cast<int>(i);
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         ::testing::Values(IntRange{0, 2}, IntRange{0, 7}, IntRange{-3, 3}, IntRange{10, 11}));

// The upper end is exclusive, so 5..5 holds no value; it and the reversed 5..2 both give the lower
// end.
TEST(RandomSource, EmptyIntRangeGivesLo) {
  Random rng(1);
  EXPECT_EQ(rng.range(5, 5), 5);
  EXPECT_EQ(rng.range(5, 2), 5);
}

TEST(RandomSource, ValueAndFloatRangeAndCircleStayInBounds) {
  Random rng(99);
  float lo = 1, hi = 0, sum = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = rng.value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    float f = rng.range(-2.f, 3.f);
    ASSERT_GE(f, -2.f);
    ASSERT_LE(f, 3.f);
    vec2 p = rng.insideUnitCircle();
    ASSERT_LE(glm::length(p), 1.f);
  }
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
  EXPECT_NEAR(sum / 20000, 0.5f, 0.02f);
  // Points fill the disc, not just its rim: about a quarter fall within radius one half.
  int inner = 0;
  // Area grows with the square of the radius, so an even fill puts 0.5 * 0.5 = 0.25 of the points
  // inside; evenly drawn radii would put half there.
  for (int i = 0; i < 20000; ++i) inner += glm::length(rng.insideUnitCircle()) < 0.5f;
  EXPECT_NEAR(inner / 20000.0, 0.25, 0.02);
}

}  // namespace
}  // namespace egg
