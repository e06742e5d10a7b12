// Quality adaptation on the real game scene, its frame rate set by the headless clock's frame time.
#include <gtest/gtest.h>

#include "app/headless_runner.hpp"
#include "game/services/quality_settings_manager.hpp"
#include "platform/render/quality.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

struct QualityHarness : GameHarness {
  QualityHarness() {
    start();
    engine().quality.setLevel(2);  // room to go either way
  }
  QualitySettingsManager* manager() {
    auto all = scene().findAll<QualitySettingsManager>();
    return all.empty() ? nullptr : all[0];
  }
  int intField(const char* name) {
    return readField(scene(), std::string("QualitySettingsManager.") + name).get<int>();
  }
  void runAt(double fps, double seconds) {
    const int n = static_cast<int>(seconds * fps + 0.5);
    for (int i = 0; i < n; ++i) engine().frame(1.0 / fps);
  }
  // Frames of `frameTime` until the next evaluation has run (it resets the mean); the frames it took.
  int evaluateEvery(double frameTime) {
    for (int n = 1; n <= 10000; ++n) {
      const bool alive = manager() != nullptr;
      engine().frame(frameTime);
      if (!manager() && alive) return n;  // retired in this evaluation
      if (manager() && intField("numberOfDataPoints") == 0) return n;
    }
    ADD_FAILURE() << "no evaluation with frames of " << frameTime << " s";
    return 0;
  }
  int evaluateAt(double fps) { return evaluateEvery(1.0 / fps); }
  int level() { return engine().quality.level(); }
};

TEST(QualityAdaptation, SteadyFortyFramesChangesNothingAndRetiresAtTheFourthEvaluation) {
  QualityHarness h;
  for (int i = 1; i <= 3; ++i) {
    const int frames = h.evaluateAt(40);
    EXPECT_NEAR(frames, 80, 1);  // one 2-second interval
    EXPECT_EQ(h.intField("stability"), i);
  }
  h.evaluateAt(40);
  EXPECT_EQ(h.manager(), nullptr);
  EXPECT_EQ(h.level(), 2);
}

TEST(QualityAdaptation, LowRateStepsDownEveryIntervalAndNeverRetires) {
  QualityHarness h;
  h.engine().quality.setLevel(h.engine().quality.count() - 1);
  const int top = h.level();
  for (int i = 1; i <= top; ++i) {
    h.evaluateAt(20);
    EXPECT_EQ(h.level(), top - i);
    EXPECT_EQ(h.intField("flickering"), 1);
    EXPECT_EQ(h.intField("stability"), -i);
  }
  for (int i = 0; i < 5; ++i) h.evaluateAt(20);  // clamped at the lowest level, still measuring
  EXPECT_EQ(h.level(), 0);
  ASSERT_NE(h.manager(), nullptr);
  EXPECT_EQ(h.intField("flickering"), 1);
}

TEST(QualityAdaptation, LowHighLowFlickersAndRetiresAtTheSecondReversalDown) {
  QualityHarness h;
  h.evaluateAt(20);
  EXPECT_EQ(h.level(), 1);
  EXPECT_EQ(h.intField("flickering"), 1);
  h.evaluateAt(60);
  EXPECT_EQ(h.level(), 2);
  EXPECT_EQ(h.intField("flickering"), 2);
  ASSERT_NE(h.manager(), nullptr);  // no flickering test on the way up
  h.evaluateAt(20);
  EXPECT_EQ(h.level(), 1);
  EXPECT_EQ(h.manager(), nullptr);
  h.runAt(60, 4.0);
  EXPECT_EQ(h.level(), 1);  // retired: the level stays where it was last set
}

TEST(QualityAdaptation, AMeanEqualToEitherThresholdCountsAsSettled) {
  // 1/30 s has no float whose reciprocal is 30 to the bit: the thresholds take the sample's value.
  const float sample30 = 1.f / static_cast<float>(1.0 / 30), sample50 = 1.f / static_cast<float>(1.0 / 50);
  for (bool lower : {true, false}) {
    SCOPED_TRACE(lower ? "lower" : "upper");
    QualityHarness h;
    if (lower)
      h.manager()->LowerFPSThreshold = sample30;
    else
      h.manager()->UpperFPSThreshold = sample50;
    h.evaluateAt(lower ? 30 : 50);
    EXPECT_EQ(h.level(), 2);
    EXPECT_EQ(h.intField("stability"), 1);
  }
}

TEST(QualityAdaptation, SceneDataIntervalAndThresholdsAreUsed) {
  QualityHarness h;
  QualitySettingsManager& q = *h.manager();
  q.TimeIntervalToAdaptQualitySettings = 0.5f;
  q.LowerFPSThreshold = 45;
  q.UpperFPSThreshold = 55;
  EXPECT_NEAR(h.evaluateAt(40), 20, 1);
  EXPECT_EQ(h.level(), 1);  // 40 is low against 45
}

TEST(QualityAdaptation, PausedFramesHoldTheWaitAndLeaveANotANumberMeanThatCountsAsSettled) {
  QualityHarness h;
  h.runAt(20, 1.9);
  h.engine().time.timeScale = 0;
  for (int i = 0; i < 200; ++i) h.engine().frame(1.0 / 20);  // infinite samples, then NaN
  EXPECT_EQ(h.intField("numberOfDataPoints"), 38 + 200);     // measured throughout, never evaluated
  h.engine().time.timeScale = 1;
  EXPECT_LE(h.evaluateAt(20), 3);
  EXPECT_EQ(h.intField("stability"), 1);  // 20 frames a second, yet settled
  EXPECT_EQ(h.level(), 2);
}

TEST(QualityAdaptation, AnInfiniteMeanCountsAsAboveTheUpperThreshold) {
  QualityHarness h;
  h.manager()->TimeIntervalToAdaptQualitySettings = 0;  // evaluate every frame
  h.engine().frame(1.0 / 60);                           // starts the routine; its first wait ends next frame
  h.engine().time.timeScale = 0;
  h.engine().frame(1.0 / 60);  // a zero frame time: the mean of 60 and infinity is infinite
  EXPECT_EQ(h.level(), 3);
  EXPECT_EQ(h.intField("stability"), -1);
}

}  // namespace
}  // namespace egg
