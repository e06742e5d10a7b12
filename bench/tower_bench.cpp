// The cost of one frame of the game scene while the tower turns and sinks.
#include <benchmark/benchmark.h>

#include "app/headless_runner.hpp"
#include "platform/app/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

// beatBest: the run is past its best distance, which is then stored in every frame.
void runTower(benchmark::State& state, bool beatBest) {
  egg::Log::instance().setEcho(false);
  egg::test::TempFolder data;
  if (!beatBest) egg::PreferenceStore::open(data.path() + "/preferences.db")->setFloat("PlayerBestDistance", 1e9f);
  egg::RunOptions o;
  o.headless = true;
  o.dataFolder = data.path();
  egg::HeadlessRun run(o);
  run.frame();
  run.engine().scene.findAllByTypeName("LevelManager")[0]->callMethod("GameStart");
  run.runUntil(5);  // past the first recyclings, with routines and repeats under way
  for (auto _ : state) run.frame();
}

void BM_TowerFrame(benchmark::State& state) { runTower(state, false); }
void BM_TowerFrameStoringBestDistance(benchmark::State& state) { runTower(state, true); }
BENCHMARK(BM_TowerFrame);
BENCHMARK(BM_TowerFrameStoringBestDistance);

}  // namespace
