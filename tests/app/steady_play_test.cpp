// A run of the real game scene in play allocates nothing once warm, at every level: pieces and
// bursts come from parked copies with their animators, particle pools and own materials built,
// Bullet and SQLite from recycled blocks (Bullet's new sizes cut from a slab taken at start), a
// probe without a host from one shared failure, routine frames from a chunk of the pool, and
// the physics world and the mixer have their lists sized for a run when they are made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

constexpr double kWarmSeconds = 8;
constexpr int kSteadyFrames = 6 * 60;
constexpr int kFewestFrames = 3 * 60;  // of play before the bot may fall

class SteadyPlay : public ::testing::TestWithParam<int> {};

TEST_P(SteadyPlay, AllocatesNothingOverSecondsOfPlay) {
  if (!test::countingHeapAllocations()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
  const int level = GetParam();
  Log::instance().setEcho(false);
  test::TempFolder data;
  // The best distance stays out of reach, so the store is not handed a new best every frame.
  PreferenceStore::open(data.path() + "/preferences.db")->setFloat("PlayerBestDistance", 1e9f);
  RunOptions o;
  o.headless = true;
  o.bot = true;
  o.dataFolder = data.path();
  HeadlessRun run(o);
  run.frame();
  auto* manager = run.engine().scene.find<LevelManager>();
  ASSERT_NE(manager, nullptr);
  manager->GameStart();
  // From level 2 on, the pieces spawned from the start come from that level's list.
  if (level > 1) manager->totalTowersSpawned = 12 * level;
  ASSERT_TRUE(run.runUntil(kWarmSeconds));
  ASSERT_TRUE(manager->gamePlaying) << "the bot fell while warming up";

  // A death and what follows it are not steady play: the stretch ends at the frame of one.
  // EGGSPIRE_TRACE_ALLOCATIONS=1 writes the call stack of each allocation of the stretch.
  const bool trace = std::getenv("EGGSPIRE_TRACE_ALLOCATIONS") != nullptr;
  int frames = 0;
  uint64_t allocations = 0;
  while (frames < kSteadyFrames) {
    if (trace) test::traceHeapAllocations(STDERR_FILENO);
    const uint64_t before = test::heapAllocations();
    run.frame();
    const uint64_t made = test::heapAllocations() - before;
    if (trace) test::traceHeapAllocations(-1);
    if (!manager->gamePlaying) break;
    allocations += made;
    ++frames;
  }
  EXPECT_GE(frames, kFewestFrames) << "the bot fell before a long enough stretch";
  EXPECT_EQ(allocations, 0u) << "over " << frames << " frames of play at level " << level;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SteadyPlay, ::testing::Range(1, 6));

}  // namespace
}  // namespace egg
