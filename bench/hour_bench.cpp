// An hour of headless play with deaths, continues and resets: the frame of play in the first ten
// minutes against the last ten (median wall time of the frames played in each), so anything that
// piles up over a long session shows as a rising figure. The bot's planning, which a player's
// finger does not cost, is timed apart and left out of the game's frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/edge_bot.hpp"
#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "platform/core/log.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

constexpr double kHour = 3600;
constexpr double kTenMinutes = 600;
// The bot rarely dies on its own, and an egg left alone rides its ledge: after this long in a
// run the player mashes the screen instead until the egg is lost, so the hour holds the deaths,
// continues and resets a player's hour would.
constexpr double kPlayBeforeMashing = 90;
constexpr long kFramesBetweenMashedTaps = 24;

double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_HourOfPlay(benchmark::State& state) {
  egg::Log::instance().setEcho(false);
  for (auto _ : state) {
    egg::test::TempFolder data;
    egg::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.dataFolder = data.path();
    egg::HeadlessRun run(o);
    egg::EdgeBot bot;
    double planUs = 0;
    double runStartedAt = 0;
    long mashed = 0;
    run.setTapper([&](egg::Engine& e) {
      if (run.clock() - runStartedAt > kPlayBeforeMashing) return ++mashed % kFramesBetweenMashedTaps == 0;
      const auto t0 = std::chrono::steady_clock::now();
      const bool tap = bot.wantsTap(e);
      planUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      return tap;
    });
    run.frame();
    auto& scene = run.engine().scene;
    auto* manager = scene.find<egg::LevelManager>();
    auto* menu = scene.find<egg::GameOverMenu>();
    auto* eggs = scene.find<egg::GoldeEggCounter>();
    manager->GameReady();
    manager->GameStart();
    runStartedAt = run.clock();
    std::vector<double> first, last, firstPlans, lastPlans;
    uint64_t firstAllocations = 0, lastAllocations = 0;
    long deaths = 0, continues = 0;
    double overAt = -1;
    bool decided = false;
    while (run.clock() < kHour) {
      const uint64_t allocated = egg::test::heapAllocations();
      planUs = 0;
      const auto t0 = std::chrono::steady_clock::now();
      run.frame();
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() -
                        planUs;
      const uint64_t made = egg::test::heapAllocations() - allocated;
      const double t = run.clock();
      if (manager->gamePlaying) {
        if (overAt >= 0) runStartedAt = t;  // play again after a death
        overAt = -1;
        decided = false;
        if (t < kTenMinutes) {
          first.push_back(us);
          firstPlans.push_back(planUs);
          firstAllocations += made;
        } else if (t >= kHour - kTenMinutes) {
          last.push_back(us);
          lastPlans.push_back(planUs);
          lastAllocations += made;
        }
        continue;
      }
      // A death: the panel comes up, then a continue while golden eggs last, else a reset; the
      // menu bot presses play once the menu offers it, as a player would.
      if (manager->inGameOverScene && overAt < 0) {
        overAt = t;
        ++deaths;
      }
      if (overAt >= 0 && !decided && t >= overAt + 1) {
        if (eggs && eggs->canContinue && menu) {
          menu->ContinueGame();
          ++continues;
        } else if (menu) {
          menu->ResetGame();
        }
        decided = true;
      }
    }
    const double firstFrames = static_cast<double>(first.size()), lastFrames = static_cast<double>(last.size());
    const double a = median(first), b = median(last);
    state.counters["first10_us"] = a;
    state.counters["last10_us"] = b;
    state.counters["last_over_first"] = a > 0 ? b / a : 0;
    state.counters["first10_bot_us"] = median(firstPlans);
    state.counters["last10_bot_us"] = median(lastPlans);
    state.counters["deaths"] = static_cast<double>(deaths);
    state.counters["continues"] = static_cast<double>(continues);
    if (egg::test::countingHeapAllocations() && firstFrames > 0 && lastFrames > 0) {
      state.counters["first10_allocs"] = static_cast<double>(firstAllocations) / firstFrames;
      state.counters["last10_allocs"] = static_cast<double>(lastAllocations) / lastFrames;
    }
  }
}
BENCHMARK(BM_HourOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
