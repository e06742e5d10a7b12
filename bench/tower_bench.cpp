// The cost of one frame of the game scene while the tower turns and sinks.
#include <benchmark/benchmark.h>

#include "app/headless_runner.hpp"
#include "platform/app/log.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

void BM_TowerFrame(benchmark::State& state) {
  egg::Log::instance().setEcho(false);
  egg::test::TempFolder data;
  egg::RunOptions o;
  o.headless = true;
  o.dataFolder = data.path();
  egg::HeadlessRun run(o);
  run.frame();
  run.engine().scene.findAllByTypeName("LevelManager")[0]->callMethod("GameStart");
  run.runUntil(5);  // past the first recyclings, routines and repeats under way
  for (auto _ : state) run.frame();
  state.SetLabel("one frame at 1/60 s with twelve pieces");
}
BENCHMARK(BM_TowerFrame);

}  // namespace
