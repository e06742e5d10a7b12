// When the engine makes the preference store commit: a few times a second while the game runs,
// and at once on pause, on going to the background and at quit.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using namespace std::chrono_literals;

class PreferenceCommits : public ::testing::Test {
protected:
  void SetUp() override {
    store = PreferenceStore::open(folder.file("prefs.db"));
    ASSERT_FALSE(store->inMemory());
    store->useClock([this] { return now; });
    engine = std::make_unique<Engine>();
    engine->wirePrefs(*store);
    store->setInt("Warm", 1);  // the first change after a quiet spell is committed at once
    ASSERT_EQ(store->changesCommitted(), store->changesHanded());
  }
  void TearDown() override { engine.reset(); }

  // One frame 10 ms after the last, with a change handed over before it ends.
  void frameSetting(int coins) {
    now += 10ms;
    store->setInt("PlayerCurrentCoins", coins);
    engine->frame(0.01);
  }
  bool allCommitted() const { return store->changesCommitted() == store->changesHanded(); }
  int onDisk() const { return PreferenceStore::open(folder.file("prefs.db"))->getInt("PlayerCurrentCoins", -1); }

  test::TempFolder folder;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
  std::unique_ptr<PreferenceStore> store;
  std::unique_ptr<Engine> engine;
};

TEST_F(PreferenceCommits, RunningFramesCommitOnceTheIntervalIsOver) {
  for (int n = 1; n <= 9; ++n) frameSetting(n);
  EXPECT_FALSE(allCommitted());
  EXPECT_EQ(store->commitCount(), 1u);
  EXPECT_EQ(onDisk(), -1);
  frameSetting(10);  // 100 ms since the last commit: this frame's end commits
  EXPECT_TRUE(allCommitted());
  EXPECT_EQ(onDisk(), 10);
  EXPECT_EQ(store->commitCount(), 2u);
}

struct Occasion {
  const char* name;
  std::function<void(Engine&)> happen;
};

class PreferenceCommitsAtOnce : public PreferenceCommits, public ::testing::WithParamInterface<Occasion> {};

TEST_P(PreferenceCommitsAtOnce, EverythingHandedOverIsCommitted) {
  frameSetting(1);
  frameSetting(2);
  ASSERT_FALSE(allCommitted());
  GetParam().happen(*engine);
  EXPECT_TRUE(allCommitted());
  EXPECT_EQ(onDisk(), 2);  // as a process started after a kill would find the file
}

INSTANTIATE_TEST_SUITE_P(Occasions, PreferenceCommitsAtOnce,
                         ::testing::Values(Occasion{"Pause",
                                                    [](Engine& e) {
                                                      e.time.timeScale = 0;
                                                      e.frame(0.01);
                                                    }},
                                           Occasion{"Background", [](Engine& e) { e.sendToBackground(); }},
                                           Occasion{"Quit", [](Engine& e) { e.quit(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceCommits, APauseThatGoesOnCommitsOnlyAsOftenAsRunningFrames) {
  engine->time.timeScale = 0;
  frameSetting(1);
  EXPECT_TRUE(allCommitted());  // the frame that paused
  const uint64_t commits = store->commitCount();
  for (int n = 2; n <= 5; ++n) frameSetting(n);
  EXPECT_EQ(store->commitCount(), commits);
  EXPECT_FALSE(allCommitted());
}

}  // namespace
}  // namespace egg
