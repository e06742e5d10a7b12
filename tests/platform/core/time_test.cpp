// The clocks the game reads, frame by frame.
#include "platform/core/time.hpp"

#include <gtest/gtest.h>

#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "tests/support/test_components.hpp"

namespace egg {
namespace {

// Counts the fixed steps it is given.
class TestStepCounter : public Component {
public:
  // Counted over the object's whole life, so a test reads the sum of its frames and not the steps
  // of the last one.
  int steps = 0;
  void onPhysicsStep() override {
    ++steps;
    EXPECT_TRUE(time().inPhysicsStep);
    // Within a step, delta reads the fixed 0.02 whatever the frame's length or time scale. The
    // frame's own delta is back once frame() returns, as ClockFrames checks.
    EXPECT_FLOAT_EQ(time().delta, 0.02f);
  }
};

class Clocks : public ::testing::Test {
protected:
  void SetUp() override {
    test::registerTestComponents();
    ComponentRegistry::instance().add<TestStepCounter>("TestStepCounter");
    // The scene owns the component; counter merely points to it and must not be read once a load
    // has removed "C".
    counter = &e.scene.createObject("C").addComponent<TestStepCounter>();
  }
  Engine e;
  TestStepCounter* counter = nullptr;
};

struct ClockCase {
  const char* name;
  double elapsed;
  float timeScale;
  float delta, unscaled;
  int stepsAfterTenFrames;
};

class ClockFrames : public Clocks, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockFrames, ScaledUnscaledAndFixedSteps) {
  const ClockCase& c = GetParam();
  e.time.timeScale = c.timeScale;
  for (int i = 0; i < 10; ++i) e.frame(c.elapsed);
  EXPECT_FLOAT_EQ(e.time.delta, c.delta);
  EXPECT_FLOAT_EQ(e.time.unscaledDelta, c.unscaled);
  EXPECT_FLOAT_EQ(e.time.smoothDelta, c.delta);  // steady frames: smoothed equals plain
  EXPECT_NEAR(e.time.time, 10.0 * c.delta, 1e-6);
  EXPECT_NEAR(e.time.sinceSceneLoad, 10.0 * c.delta, 1e-6);
  EXPECT_NEAR(e.time.realTime, 10.0 * c.elapsed, 1e-9);  // the real clock is not clamped
  EXPECT_EQ(counter->steps, c.stepsAfterTenFrames);
  // Fixed time trails scaled time by less than one step. At sixty hertz ten frames make 0.1667 s
  // and 8 steps make 0.16 s; a ninth would reach 0.18 and run ahead.
  EXPECT_LE(e.time.fixedTime, e.time.time + 1e-9);
  EXPECT_GT(e.time.fixedTime + 0.02, e.time.time);
  EXPECT_FALSE(e.time.inPhysicsStep);
  EXPECT_EQ(e.time.frame, 10u);
}

// Steps are the scaled total divided by 0.02, rounded down. HalfSpeed: 10 x 0.04 x 0.5 = 0.2 s, 10
// steps. The long frame: 2.0 s is cut to 1/3 s, ten of them make 3.333 s, 166 steps, while the
// real clock reads 20 s.
INSTANTIATE_TEST_SUITE_P(Cases, ClockFrames,
                         ::testing::Values(ClockCase{"SixtyHertz", 1.0 / 60, 1.f, 1.f / 60, 1.f / 60, 8},
                                           ClockCase{"TwoStepsAFrame", 0.04, 1.f, 0.04f, 0.04f, 20},
                                           ClockCase{"HalfSpeed", 0.04, 0.5f, 0.02f, 0.04f, 10},
                                           ClockCase{"DoubleSpeed", 0.02, 2.f, 0.04f, 0.02f, 20},
                                           ClockCase{"StoppedClockNoSteps", 0.05, 0.f, 0.f, 0.05f, 0},
                                           ClockCase{"LongFrameClampedToAThird", 2.0, 1.f, 1.f / 3, 1.f / 3, 166}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clocks, SmoothDeltaFollowsAChangeGradually) {
  for (int i = 0; i < 5; ++i) e.frame(0.02);
  e.frame(0.1);
  EXPECT_FLOAT_EQ(e.time.delta, 0.1f);
  EXPECT_GT(e.time.smoothDelta, 0.02f);
  EXPECT_LT(e.time.smoothDelta, 0.1f);
  float last = e.time.smoothDelta;
  // Each smoothed value may only rise towards 0.1, without overshoot beyond the final tolerance;
  // 60 frames must bring it within 0.0001.
  for (int i = 0; i < 60; ++i) {
    e.frame(0.1);
    EXPECT_GE(e.time.smoothDelta, last);
    last = e.time.smoothDelta;
  }
  EXPECT_NEAR(e.time.smoothDelta, 0.1f, 1e-4f);
}

TEST_F(Clocks, BackwardsClockCountsAsNoTime) {
  e.frame(0.1);
  e.frame(-1.0);
  EXPECT_FLOAT_EQ(e.time.delta, 0.f);
  EXPECT_NEAR(e.time.time, 0.1, 1e-9);
  EXPECT_NEAR(e.time.realTime, 0.1, 1e-9);
}

TEST_F(Clocks, SinceSceneLoadRestartsWithEachLoad) {
  auto data = parseSceneText(R"({"objects": [{"name": "X"}]})", "clock.json");
  // 0.125 is exact in binary, so the sums are too: 0.5 before the load, then 0.125 since it and
  // 0.625 in total.
  for (int i = 0; i < 4; ++i) e.frame(0.125);
  loadScene(e, data);
  EXPECT_EQ(e.time.sinceSceneLoad, 0.0);
  e.frame(0.125);
  EXPECT_DOUBLE_EQ(e.time.sinceSceneLoad, 0.125);
  EXPECT_DOUBLE_EQ(e.time.time, 0.625);
}

}  // namespace
}  // namespace egg
