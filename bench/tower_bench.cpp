// The cost of one frame of the game scene while a run is played: the tower turns and sinks, the
// egg jumps (the headless edge-jumping player taps), coins spin, hazards watch for the egg.
// Every figure comes with the heap allocations of a measured frame ("allocs" a frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

constexpr int kFramesARun = 30 * 60;  // from 5 s into a run to 35 s, at most

// The first count of pieces spawned that puts a run in each level.
int spawnedForLevel(int level) { return level <= 1 ? 0 : 12 * level; }

struct PlayedRun {
  std::unique_ptr<egg::HeadlessRun> run;
  egg::LevelManager* manager = nullptr;

  // A fresh launch, five seconds into its run: past the first recyclings, with routines and
  // repeats under way. The stored best distance is set for the kind of frame measured. From
  // level 2 on, the pieces spawned from the start come from that level's list.
  void start(const std::string& data, bool beatBest, int level) {
    run.reset();
    egg::PreferenceStore::open(data + "/preferences.db")->setFloat("PlayerBestDistance", beatBest ? 0.f : 1e9f);
    egg::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.dataFolder = data;
    run = std::make_unique<egg::HeadlessRun>(o);
    run->frame();
    manager = run->engine().scene.find<egg::LevelManager>();
    manager->GameStart();
    if (level > 1) manager->totalTowersSpawned = spawnedForLevel(level);
    run->runUntil(5);
  }
};

// beatBest: the run is past its best distance, which is then handed to the store in every frame.
void runTower(benchmark::State& state, bool beatBest, int level) {
  egg::Log::instance().setEcho(false);
  egg::test::TempFolder data;
  PlayedRun played;
  played.start(data.path(), beatBest, level);
  // EGGSPIRE_TRACE_ALLOCATIONS=1 writes the call stack of every allocation of a measured frame
  // to standard error.
  const bool trace = std::getenv("EGGSPIRE_TRACE_ALLOCATIONS") != nullptr;
  long restarts = 0;
  int frames = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    if (trace) egg::test::traceHeapAllocations(STDERR_FILENO);
    const uint64_t before = egg::test::heapAllocations();
    played.run->frame();
    allocations += egg::test::heapAllocations() - before;
    if (trace) egg::test::traceHeapAllocations(-1);
    // Only frames of a run in play are measured, and always the same stretch of it (later levels
    // bring more hazards): the figure does not depend on how many frames the library asks for.
    if (!played.manager->gamePlaying || ++frames == kFramesARun) {
      frames = 0;
      state.PauseTiming();
      played.start(data.path(), beatBest, level);
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.counters["restarts"] = static_cast<double>(restarts);
  if (egg::test::countingHeapAllocations())
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_TowerFrame(benchmark::State& state) { runTower(state, false, 1); }
void BM_TowerFrameStoringBestDistance(benchmark::State& state) { runTower(state, true, 1); }
void BM_TowerFrameAtLevel(benchmark::State& state) { runTower(state, false, static_cast<int>(state.range(0))); }
BENCHMARK(BM_TowerFrame);
BENCHMARK(BM_TowerFrameStoringBestDistance);
BENCHMARK(BM_TowerFrameAtLevel)->DenseRange(1, 5);

}  // namespace
