/*
 * Runs a distance meter in a small scene, one fixed frame at a time, and checks what it shows,
 * remembers and stores. Text from meterScene goes through the scene loader into a fresh engine
 * wired to a preference store, and launch hands back the meter. A test then sets the meter's
 * fields, calls frame, and reads the outcome from the labels, the store and the shared
 * GameOverMenu::newBest flag. Some tests overwrite a stored value with a marker after the meter
 * has loaded, so that a needless write shows.
 */
#include "game/player/distance_counter.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/game_components.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/services/preference_keys.hpp"
#include "platform/core/class_fields.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

namespace fs = std::filesystem;

constexpr double kDt = 1.0 / 60;

// The extra text lands right behind the meter's last field, so it must open with a comma; left
// empty, the JSON closes as it is.
std::string meterScene(const std::string& extraFields = "") {
  return R"({
  "objects": [
    { "name": "Meter", "components": [
      { "type": "DistanceCounter", "distanceText": { "ref": "Distance" },
        "bestDistanceText": { "ref": "Best" }, "resultDistanceText": { "ref": "ResultDistance" },
        "resultBestDistanceText": { "ref": "ResultBest" })" +
         extraFields + R"( } ] },
    { "name": "Distance", "components": [ { "type": "Text" } ] },
    { "name": "Best", "components": [ { "type": "Text" } ] },
    { "name": "ResultDistance", "components": [ { "type": "Text" } ] },
    { "name": "ResultBest", "components": [ { "type": "Text" } ] }
  ]
})";
}

class DistanceCounterTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerGameComponents();
    // Class-wide values outlive an engine, and the test of an equal best reads
    // GameOverMenu::newBest without clearing it, so a test must start from reset values.
    ClassFields::instance().resetAll();
    store_ = PreferenceStore::open(dir_ + "/prefs.db");
  }
  void TearDown() override {
    // The engine goes before the store because wirePrefs gave it the store by reference.
    engine_.reset();
    store_.reset();
    ClassFields::instance().resetAll();
  }

  // A restart: the old engine goes, the store is opened again on the same file, and the scene's
  // start hooks run. The meter is still off.
  DistanceCounter& launch(const std::string& extraFields = "") {
    engine_.reset();
    store_.reset();
    store_ = PreferenceStore::open(dir_ + "/prefs.db");
    engine_ = std::make_unique<Engine>();
    // Wired before the scene loads and its start hooks run, so the stored best and achievements
    // are there when the meter looks for them.
    engine_->wirePrefs(*store_);
    loadScene(*engine_, parseSceneText(meterScene(extraFields), "meter.json"));
    engine_->scene.flushStarts();
    return *engine_->scene.find<DistanceCounter>();
  }
  void frame() { engine_->frame(kDt); }
  std::string label(const char* object) { return engine_->scene.findByPath(object)->getComponent<Text>()->text; }

  egg::test::TempFolder folder_;
  // Bound to the folder's own string, so folder_ has to be declared first. Members are destroyed
  // in reverse, which takes the engine before the store and the store before its folder.
  const std::string& dir_ = folder_.path();
  std::unique_ptr<PreferenceStore> store_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(DistanceCounterTest, CountsTwoMetresPerSecondOfScaledTime) {
  DistanceCounter& meter = launch();
  frame();
  EXPECT_EQ(meter.distance, 0.f) << "the meter is off until a run starts";

  meter.meterIncresing = true;
  for (int i = 0; i < 3570; ++i) frame();  // 59.5 s
  // A frame adds 1/30 m, so 3570 of them make 119 m; the tolerance leaves room for one frame,
  // 0.033 m, and for float sums.
  EXPECT_NEAR(meter.distance, 119.0, 0.05);
  EXPECT_EQ(label("Distance"), "119m");
  EXPECT_EQ(label("ResultDistance"), "119m");

  const float held = meter.distance;
  engine_->time.timeScale = 0.f;
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(meter.distance, held) << "a paused game adds nothing";
  engine_->time.timeScale = 1.f;
  // The clock runs again before the meter is switched off, so now the flag alone must hold the
  // distance.
  meter.meterIncresing = false;
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(meter.distance, held);
}

// Both ways of starting with a best of 10: stored by an earlier launch, or given by the scene on
// a first launch (no key). The best is stored only in frames that beat it, and then every frame.
TEST_F(DistanceCounterTest, BestDistanceIsStoredInEveryFrameThatBeatsIt) {
  for (bool fromStore : {true, false}) {
    SCOPED_TRACE(fromStore ? "best from the store" : "best from the scene");
    // The first pass leaves a best of about 20 m in the file; without this the second would not be
    // a first launch.
    store_->deleteAll();
    // Written to the store open now; launch closes it and opens the file again, so the value has
    // to survive on disk.
    if (fromStore) store_->setFloat(prefkey::PlayerBestDistance, 10.f);
    DistanceCounter& meter = launch(fromStore ? "" : R"(, "bestDistance": 10)");
    ASSERT_EQ(meter.bestDistance, 10.f);
    GameOverMenu::newBest = false;
    meter.meterIncresing = true;

    int beatingFrames = 0;
    for (int i = 0; i < 600; ++i) {  // 10 s: 20 m
      // Read before the frame, because the meter raises bestDistance to the new distance within
      // it.
      const float bestBefore = meter.bestDistance;
      frame();
      if (meter.distance > bestBefore) {
        ++beatingFrames;
        ASSERT_TRUE(store_->hasKey(prefkey::PlayerBestDistance));
        ASSERT_EQ(store_->getFloat(prefkey::PlayerBestDistance), meter.distance) << "frame " << i;
        ASSERT_EQ(meter.bestDistance, meter.distance);
        ASSERT_EQ(meter.bestDistanceInt, static_cast<int>(meter.distance));
        ASSERT_TRUE(GameOverMenu::newBest);
      } else {
        // Distance only grows here, so this branch sees the frames before 10 m is passed. A best
        // that came from the scene must not have reached the store yet.
        ASSERT_FALSE(GameOverMenu::newBest) << "frame " << i;
        ASSERT_EQ(store_->hasKey(prefkey::PlayerBestDistance), fromStore) << "frame " << i;
        if (fromStore) {
          ASSERT_EQ(store_->getFloat(prefkey::PlayerBestDistance), 10.f) << "frame " << i;
        }
      }
    }
    // 10 m is reached after about 300 of the 600 frames, leaving about 300 that beat it; the
    // margin of ten covers float rounding at the crossing.
    EXPECT_GT(beatingFrames, 290);
    EXPECT_LT(beatingFrames, 310);
    EXPECT_EQ(label("Best"), "20m");
    EXPECT_EQ(label("ResultBest"), "20m");
  }
}

TEST_F(DistanceCounterTest, EqualingTheBestIsNotANewBest) {
  store_->setFloat(prefkey::PlayerBestDistance, 42.f);
  DistanceCounter& meter = launch();
  store_->setFloat(prefkey::PlayerBestDistance, -1.f);  // any write would replace this
  meter.distance = 42.f;
  frame();
  EXPECT_FALSE(GameOverMenu::newBest);
  EXPECT_EQ(meter.bestDistance, 42.f);
  EXPECT_EQ(store_->getFloat(prefkey::PlayerBestDistance), -1.f);
}

TEST_F(DistanceCounterTest, LabelsRoundHalvesToEven) {
  struct Case {
    float distance;
    const char* shown;
  };
  // The halves are exact in a float, so they are true ties: 12.5 goes down to 12 and 13.5 up to
  // 14.
  const Case cases[] = {{0.f, "0m"},    {0.49f, "0m"},  {0.5f, "0m"},     {1.5f, "2m"},
                        {12.5f, "12m"}, {13.5f, "14m"}, {99.51f, "100m"}, {1000.5f, "1000m"}};
  // Higher than the cases, so none becomes the best, and itself a tie: 2500.5 reads 2500.
  store_->setFloat(prefkey::PlayerBestDistance, 2500.5f);
  DistanceCounter& meter = launch();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    meter.distance = c.distance;
    frame();
    EXPECT_EQ(label("Distance"), c.shown);
    EXPECT_EQ(label("ResultDistance"), c.shown);
    EXPECT_EQ(label("Best"), "2500m");
    EXPECT_EQ(label("ResultBest"), "2500m");
  }
}

// Below zero (a meter wound back) and past the integers' range the label still reads as "%.0f"
// writes the whole number; a best out of reach keeps the best labels out of the way.
TEST_F(DistanceCounterTest, LabelsOfNegativeAndHugeDistances) {
  struct Case {
    float distance;
    const char* shown;
  };
  // A small negative loses its sign, so -0.4 reads 0 and not -0. Above 16777216, 2 to the 24th,
  // floats are more than one apart, and 1e15f really holds 999999986991104; the label must write
  // that value in full. The last case is beyond a 64-bit integer too.
  const Case cases[] = {{-0.4f, "0m"},
                        {-2.5f, "-2m"},
                        {-13.5f, "-14m"},
                        {16777216.f, "16777216m"},
                        {1e15f, "999999986991104m"},
                        {2e15f, "1999999973982208m"},
                        {3.4e38f, "339999995214436424907732413799364296704m"}};
  store_->setFloat(prefkey::PlayerBestDistance, std::numeric_limits<float>::max());
  DistanceCounter& meter = launch();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    meter.distance = c.distance;
    frame();
    EXPECT_EQ(label("Distance"), c.shown);
    EXPECT_EQ(label("ResultDistance"), c.shown);
  }
}

// Each key is overwritten with 7 right after it is stored: a second write would put 1 back.
TEST_F(DistanceCounterTest, EachAchievementIsStoredOnceAtItsThreshold) {
  DistanceCounter& meter = launch();
  meter.meterIncresing = true;
  // Indexed by achievement number, so slot 0 stays idle; zero means not reached yet.
  double unlockedAt[6] = {};
  // 260 s make 520 m, past the last threshold of 500 m at 250 s.
  for (int i = 1; i <= 260 * 60; ++i) {
    frame();
    for (int n = 1; n <= 5; ++n) {
      const std::string key = prefkey::unlockedAchievement(n);
      const bool reached = meter.distance >= 100.f * static_cast<float>(n);
      // The meter answers from its own memory: it keeps saying 1 after the stored value has become
      // 7.
      ASSERT_EQ(meter.achievementUnlocked(n), (unlockedAt[n] > 0 || reached) ? 1 : 0) << "achievement " << n;
      if (reached && unlockedAt[n] == 0) {
        ASSERT_EQ(store_->getInt(key), 1) << "achievement " << n;
        unlockedAt[n] = i * kDt;
        store_->setInt(key, 7);
      } else {
        ASSERT_EQ(store_->getInt(key, 0), unlockedAt[n] > 0 ? 7 : 0) << "achievement " << n << " frame " << i;
      }
    }
  }
  for (int n = 1; n <= 5; ++n) EXPECT_NEAR(unlockedAt[n], 50.0 * n, 2 * kDt) << "achievement " << n;
}

TEST_F(DistanceCounterTest, StoredAchievementsAreNotWrittenAgainAfterARestart) {
  store_->setInt(prefkey::unlockedAchievement(1), 1);
  DistanceCounter& meter = launch();
  EXPECT_EQ(meter.achievementUnlocked(1), 1);
  EXPECT_EQ(meter.achievementUnlocked(2), 0);
  store_->setInt(prefkey::unlockedAchievement(1), 7);

  meter.distance = 350.f;  // past two new thresholds in one frame
  frame();
  EXPECT_EQ(store_->getInt(prefkey::unlockedAchievement(1)), 7);
  EXPECT_EQ(store_->getInt(prefkey::unlockedAchievement(2)), 1);
  EXPECT_EQ(store_->getInt(prefkey::unlockedAchievement(3)), 1);
  // A locked achievement has no key at all, rather than a stored 0.
  EXPECT_FALSE(store_->hasKey(prefkey::unlockedAchievement(4)));
  EXPECT_EQ(meter.achievementUnlocked(3), 1);
  EXPECT_EQ(meter.achievementUnlocked(4), 0);
}

TEST_F(DistanceCounterTest, ResetDistanceKeepsTheBest) {
  DistanceCounter& meter = launch();
  meter.distance = 30.4f;
  frame();
  meter.distance = 0.f;
  frame();
  EXPECT_EQ(label("Distance"), "0m");
  EXPECT_EQ(label("ResultDistance"), "0m");
  EXPECT_EQ(label("Best"), "30m");
  EXPECT_EQ(meter.bestDistanceInt, 30);
}

TEST_F(DistanceCounterTest, RunsWithoutAStore) {
  // This engine gets no wirePrefs call, so the best and the achievements live in the meter alone.
  engine_ = std::make_unique<Engine>();
  loadScene(*engine_, parseSceneText(meterScene(), "meter.json"));
  auto& meter = *engine_->scene.find<DistanceCounter>();
  meter.meterIncresing = true;
  for (int i = 0; i < 60; ++i) frame();
  meter.distance = 600.f;
  frame();
  EXPECT_EQ(meter.achievementUnlocked(5), 1);
  EXPECT_TRUE(GameOverMenu::newBest);
  EXPECT_EQ(label("Best"), "600m");
}

}  // namespace
}  // namespace egg
