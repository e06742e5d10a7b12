// The cost of one frame of the game scene while a run is played: the tower turns and sinks, the
// egg jumps (the headless edge-jumping player taps), coins spin, hazards watch for the egg.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

constexpr int kFramesARun = 30 * 60;  // from 5 s into a run to 35 s, at most

struct PlayedRun {
  std::unique_ptr<egg::HeadlessRun> run;
  egg::LevelManager* manager = nullptr;

  // A fresh launch, five seconds into its run: past the first recyclings, with routines and
  // repeats under way. The stored best distance is set for the kind of frame measured.
  void start(const std::string& data, bool beatBest) {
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
    run->runUntil(5);
  }
};

// beatBest: the run is past its best distance, which is then stored in every frame.
void runTower(benchmark::State& state, bool beatBest) {
  egg::Log::instance().setEcho(false);
  egg::test::TempFolder data;
  PlayedRun played;
  played.start(data.path(), beatBest);
  long restarts = 0;
  int frames = 0;
  for (auto _ : state) {
    played.run->frame();
    // Only frames of a run in play are measured, and always the same stretch of it (later levels
    // bring more hazards): the figure does not depend on how many frames the library asks for.
    if (!played.manager->gamePlaying || ++frames == kFramesARun) {
      frames = 0;
      state.PauseTiming();
      played.start(data.path(), beatBest);
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.counters["restarts"] = static_cast<double>(restarts);
}

void BM_TowerFrame(benchmark::State& state) { runTower(state, false); }
void BM_TowerFrameStoringBestDistance(benchmark::State& state) { runTower(state, true); }
BENCHMARK(BM_TowerFrame);
BENCHMARK(BM_TowerFrameStoringBestDistance);

}  // namespace
