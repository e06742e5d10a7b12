/*
 * Checks the scalar and vector motion helpers, saturating addition, clamped interpolation,
 * approximate comparison and Euler conversion against worked values and general rules. The damping
 * cases run a whole motion, feeding position and velocity back into the next call, and then hold
 * the vector overload to the scalar curve. Rotations are compared through approxEqual, which has
 * its own test here, because a quaternion and its negative stand for the same turn.
 */
#include "platform/core/math.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace egg {
namespace {

struct DampCase {
  float from, to, smoothTime, maxSpeed, dt;
};

class SmoothDamp : public ::testing::TestWithParam<DampCase> {};

TEST_P(SmoothDamp, ConvergesWithoutOvershootCarryingVelocity) {
  const DampCase c = GetParam();
  float x = c.from, v = 0;
  // Multiplying by the direction lets one inequality serve rising and falling cases: for 5 to -3,
  // a value of -3.1 gives (-0.1) * -1 = 0.1, which counts as overshoot.
  const float dir = c.to > c.from ? 1.f : -1.f;
  float prev = x;
  for (int i = 0; i < 2000; ++i) {
    x = smoothDamp(x, c.to, v, c.smoothTime, c.maxSpeed, c.dt);
    ASSERT_LE((x - c.to) * dir, 1e-6f) << "overshot at step " << i;
    ASSERT_GE((x - prev) * dir, -1e-6f) << "turned back at step " << i;
    // A cap of 1e10 stands for no cap, so the step length is checked just for the capped case: 4
    // units/s at 1/60 s allows about 0.067 per step.
    if (c.maxSpeed < 1e9f) {
      ASSERT_LE(std::fabs(x - prev), c.maxSpeed * c.dt * 1.01f + 1e-4f);
    }
    prev = x;
  }
  EXPECT_NEAR(x, c.to, 1e-3f);
  EXPECT_NEAR(v, 0.f, 1e-2f);

  // The vector form follows the same curve along the line between the points.
  vec3 p{c.from, 0, 0}, vel{0.f};
  float s = c.from, sv = 0;
  for (int i = 0; i < 50; ++i) {
    p = smoothDamp(p, vec3{c.to, 0, 0}, vel, c.smoothTime, c.maxSpeed, c.dt);
    s = smoothDamp(s, c.to, sv, c.smoothTime, c.maxSpeed, c.dt);
    ASSERT_NEAR(p.x, s, 1e-4f);
    ASSERT_LE((p.x - c.to) * dir, 1e-6f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothDamp,
                         ::testing::Values(DampCase{0, 10, 0.3f, 1e10f, 1.f / 60},
                                           DampCase{5, -3, 0.1f, 1e10f, 1.f / 30},
                                           DampCase{0, 10, 0.5f, 4.f, 1.f / 60},   // speed-capped
                                           DampCase{0, 1, 0.05f, 1e10f, 0.25f}));  // step longer than the smooth time

// At 50 units/s a 1/60 s step would cover about 0.83, far more than the 0.1 left, so the result
// has to be held at the target.
TEST(SmoothDampVec, AheadVelocityDoesNotCarryPastTheTarget) {
  vec3 v{50, 0, 0};  // rushing towards the target
  vec3 p = smoothDamp(vec3{9.9f, 0, 0}, vec3{10, 0, 0}, v, 0.3f, 1e10f, 1.f / 60);
  EXPECT_LE(p.x, 10.f);
}

struct TowardsCase {
  float from, to, step, want;
};
class MoveTowards : public ::testing::TestWithParam<TowardsCase> {};

TEST_P(MoveTowards, StepsAtMostMaxDeltaAndLandsExactly) {
  const TowardsCase c = GetParam();
  EXPECT_FLOAT_EQ(moveTowards(c.from, c.to, c.step), c.want);
  vec3 got = moveTowards(vec3{c.from, 0, 0}, vec3{c.to, 0, 0}, c.step);
  EXPECT_FLOAT_EQ(got.x, c.want);
}

// Going from 9 to 10 by 3 must stop at 10, not 12; -2 to 1 by 3 lands exactly on the boundary.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTowards,
                         ::testing::Values(TowardsCase{0, 10, 3, 3}, TowardsCase{0, -10, 3, -3},
                                           TowardsCase{9, 10, 3, 10}, TowardsCase{10, 10, 3, 10},
                                           TowardsCase{-2, 1, 3, 1}));

TEST(SaturatingAdd, HoldsAtTheIntLimits) {
  const struct {
    int a, b, sum;
  } cases[] = {
      {2, 3, 5},
      {-7, 4, -3},
      {INT_MAX - 1, 1, INT_MAX},
      {INT_MAX, 1, INT_MAX},
      {INT_MAX - 5, 10, INT_MAX},
      {INT_MAX, 1000, INT_MAX},
      {INT_MAX, -1, INT_MAX - 1},
      {INT_MIN + 1, -1, INT_MIN},
      {INT_MIN, -1, INT_MIN},
      {INT_MIN, -1000, INT_MIN},
      {INT_MIN, 1, INT_MIN + 1},
      {INT_MIN, INT_MAX, -1},
      {0, INT_MIN, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum);
  }
}

TEST(MoveTowardsVec, MovesAlongTheLine) {
  // The line is 5 long (3-4-5 triangle), so a step of 2.5 goes halfway, to (1.5, 2, 0).
  vec3 got = moveTowards(vec3{0, 0, 0}, vec3{3, 4, 0}, 2.5f);
  EXPECT_TRUE(approxEqual(got, vec3{1.5f, 2.f, 0}));
  // With no distance to cover there is no direction either; dividing by the zero length would give
  // NaN, which would fail the comparison.
  EXPECT_TRUE(approxEqual(moveTowards(vec3{1, 1, 1}, vec3{1, 1, 1}, 0), vec3{1, 1, 1}));
}

TEST(Slerp, ClampsTToTheEnds) {
  quat a = angleAxis(0, kUp), b = angleAxis(90, kUp);
  EXPECT_TRUE(approxEqual(slerpClamped(a, b, -1), a));
  EXPECT_TRUE(approxEqual(slerpClamped(a, b, 2), b));
  EXPECT_TRUE(approxEqual(slerpClamped(a, b, 0.5f), angleAxis(45, kUp)));
  EXPECT_FLOAT_EQ(lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(lerp(2, 4, 0.25f), 2.5f);
}

TEST(ApproxEqual, PointsWithin1e5AreTheSame) {
  vec3 p{100, -3, 0.5f};
  EXPECT_TRUE(approxEqual(p, p + vec3{0, 0, 4e-6f}));
  EXPECT_FALSE(approxEqual(vec3{0, 0, 0}, vec3{0, 0, 2e-5f}));
  EXPECT_TRUE(approxEqual(vec3{0, 0, 0}, vec3{0, 5e-6f, 0}));
  // q and -q are the same turn.
  quat q = angleAxis(33, vec3{1, 2, 3});
  EXPECT_TRUE(approxEqual(q, -q));
  EXPECT_FALSE(approxEqual(q, angleAxis(34, vec3{1, 2, 3})));
}

class EulerRoundTrip : public ::testing::TestWithParam<vec3> {};

TEST_P(EulerRoundTrip, FromEulerThenBack) {
  const vec3 deg = GetParam();
  quat q = fromEuler(deg);
  vec3 back = toEuler(q);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(back[i], 0.f);
    EXPECT_LT(back[i], 360.f);
    // Results lie in [0, 360), so the input is brought there first: -30 becomes 330.
    float want = std::fmod(deg[i] + 360.f, 360.f);
    float diff = std::fabs(back[i] - want);
    // The difference is taken around the circle: 359.9999 against 0 counts as 0.0001, not
    // 359.9999.
    EXPECT_LT(std::min(diff, 360.f - diff), 1e-3f) << "axis " << i;
  }
  EXPECT_TRUE(approxEqual(fromEuler(back), q));
}

// Pitches stay within 90 degrees of level; beyond that another triple describes the same turn, and
// comparing axis by axis would fail.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(vec3{0, 0, 0}, vec3{30, 0, 0}, vec3{0, 45, 0}, vec3{0, 0, 60},
                                           vec3{10, 20, 30}, vec3{-30, 170, -45}, vec3{80, 270, 5}));

TEST(Euler, AppliesZThenXThenY) {
  // Roll first, pitch next, yaw last: yaw is outermost.
  quat q = fromEuler({90, 90, 0});
  vec3 f = q * kForward;  // pitch sends forward down, yaw keeps it down
  EXPECT_TRUE(approxEqual(f, vec3{0, -1, 0}));
  vec3 u = q * kUp;  // pitch sends up to forward, yaw turns forward to +x
  EXPECT_TRUE(approxEqual(u, vec3{1, 0, 0}));
  EXPECT_TRUE(approxEqual(fromEuler({0, 0, 90}) * kRight, kUp));
}

}  // namespace
}  // namespace egg
