// The cost of one frame of the game scene while a run is played: the tower turns and sinks, the
// egg jumps, coins spin, hazards watch for the egg. Every figure comes with the heap allocations
// of a measured frame ("allocs" a frame).
//
// A player taps with a finger, so the game's frame is measured without the headless bot's
// planning: the bot plays the stretch once, untimed, and its taps are recorded frame by frame;
// the timed runs replay exactly those taps on fresh runs from the same seed and data, and stop
// with an error if a replay ends anywhere else than the bot's own run did. The bot's planning is
// measured on its own (BM_BotPlanAtLevel).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/edge_bot.hpp"
#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "game/player/distance_counter.hpp"
#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

constexpr int kFramesARun = 30 * 60;  // from 5 s into a run to 35 s, at most

// The first count of pieces spawned that puts a run in each level.
int spawnedForLevel(int level) { return level <= 1 ? 0 : 12 * level; }

// Where a played stretch ended: a replay of the bot's taps must end at the very same place.
struct StretchEnd {
  long frames = 0;
  float distance = 0.f;
  int coins = 0;
  egg::vec3 egg{0.f};
  bool playing = false;

  bool operator==(const StretchEnd&) const = default;
  std::string text() const {
    std::ostringstream s;
    s << "frame " << frames << ", " << distance << " m, " << coins << " coins, egg at (" << egg.x << ", " << egg.y
      << ", " << egg.z << ")" << (playing ? ", playing" : ", over");
    return s.str();
  }
};

struct PlayedRun {
  std::unique_ptr<egg::HeadlessRun> run;
  std::unique_ptr<egg::test::TempFolder> data;  // each run its own, as at a first launch
  egg::LevelManager* manager = nullptr;
  int frames = 0;  // of the stretch

  // A fresh launch, five seconds into its run: past the first recyclings, with routines and
  // repeats under way. The stored best distance is set for the kind of frame measured. From
  // level 2 on, the pieces spawned from the start come from that level's list.
  void start(bool beatBest, int level, egg::HeadlessRun::Tapper tapper) {
    run.reset();
    data = std::make_unique<egg::test::TempFolder>();
    egg::PreferenceStore::open(data->file("preferences.db"))->setFloat("PlayerBestDistance", beatBest ? 0.f : 1e9f);
    egg::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.dataFolder = data->path();
    run = std::make_unique<egg::HeadlessRun>(o);
    run->setTapper(std::move(tapper));
    run->frame();
    manager = run->engine().scene.find<egg::LevelManager>();
    manager->GameStart();
    if (level > 1) manager->totalTowersSpawned = spawnedForLevel(level);
    run->runUntil(5);
    frames = 0;
  }

  // One frame of the stretch; false once the stretch is over (the run ended or it is long enough).
  bool frame() {
    run->frame();
    return manager->gamePlaying && ++frames < kFramesARun;
  }

  StretchEnd end() const {
    StretchEnd e;
    e.frames = run->frames();
    if (const egg::DistanceCounter* d = manager->distanceCount.get()) e.distance = d->distance;
    e.coins = egg::CoinCounter::coinCount;
    if (const auto* c = run->engine().scene.find<egg::CharController>()) e.egg = c->transform().position();
    e.playing = manager->gamePlaying;
    return e;
  }
};

// The bot's taps over one stretch, frame by frame from the launch, and where its run ended.
struct BotStretch {
  std::vector<char> taps;
  StretchEnd end;
};

BotStretch playByBot(bool beatBest, int level) {
  BotStretch played;
  egg::EdgeBot bot;
  PlayedRun run;
  run.start(beatBest, level, [&](egg::Engine& e) {
    const bool tap = bot.wantsTap(e);
    played.taps.push_back(tap ? 1 : 0);
    return tap;
  });
  while (run.frame()) {
  }
  played.end = run.end();
  return played;
}

// Hands out the recorded taps in order; past their end (a replay that went on longer than the
// bot's run) it taps no more, and the end check reports the divergence.
egg::HeadlessRun::Tapper replay(const std::vector<char>& taps) {
  return [&taps, next = size_t(0)](egg::Engine&) mutable { return next < taps.size() && taps[next++] != 0; };
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// beatBest: the run is past its best distance, which is then handed to the store in every frame.
void runTower(benchmark::State& state, bool beatBest, int level) {
  egg::Log::instance().setEcho(false);
  const BotStretch bot = playByBot(beatBest, level);
  PlayedRun played;
  played.start(beatBest, level, replay(bot.taps));
  // EGGSPIRE_TRACE_ALLOCATIONS=1 writes the call stack of every allocation of a measured frame
  // to standard error.
  const bool trace = std::getenv("EGGSPIRE_TRACE_ALLOCATIONS") != nullptr;
  long restarts = 0;
  uint64_t allocations = 0;
  // The median frame beside the library's mean: a piece's copy now and then weighs on the mean.
  std::vector<double> frameSeconds;
  frameSeconds.reserve(1 << 18);
  for (auto _ : state) {
    if (trace) egg::test::traceHeapAllocations(STDERR_FILENO);
    const uint64_t before = egg::test::heapAllocations();
    const double t0 = threadSeconds();
    const bool more = played.frame();
    frameSeconds.push_back(threadSeconds() - t0);
    allocations += egg::test::heapAllocations() - before;
    if (trace) egg::test::traceHeapAllocations(-1);
    // Only frames of a run in play are measured, and always the same stretch of it (later levels
    // bring more hazards): the figure does not depend on how many frames the library asks for.
    if (!more) {
      state.PauseTiming();
      const StretchEnd end = played.end();
      if (!(end == bot.end)) {
        state.SkipWithError(
            ("the replay of the bot's taps ended at " + end.text() + ", the bot's own run at " + bot.end.text())
                .c_str());
        break;
      }
      played.start(beatBest, level, replay(bot.taps));
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.counters["restarts"] = static_cast<double>(restarts);
  state.counters["stretch_frames"] = static_cast<double>(bot.end.frames);
  state.counters["median_us"] = 1e6 * median(frameSeconds);
  if (egg::test::countingHeapAllocations())
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// The bot's planning alone, per played frame of the same stretch: its own run, each iteration one
// frame, timed (thread CPU) only inside the bot's call.
void BM_BotPlanAtLevel(benchmark::State& state) {
  egg::Log::instance().setEcho(false);
  const int level = static_cast<int>(state.range(0));
  std::unique_ptr<egg::EdgeBot> bot;
  double planned = 0;
  auto timedBot = [&](egg::Engine& e) {
    const double t0 = threadSeconds();
    const bool tap = bot->wantsTap(e);
    planned += threadSeconds() - t0;
    return tap;
  };
  PlayedRun played;
  bot = std::make_unique<egg::EdgeBot>();
  played.start(false, level, timedBot);
  long restarts = 0;
  for (auto _ : state) {
    planned = 0;
    const bool more = played.frame();
    state.SetIterationTime(planned);
    if (!more) {
      bot = std::make_unique<egg::EdgeBot>();
      played.start(false, level, timedBot);
      ++restarts;
    }
  }
  state.counters["restarts"] = static_cast<double>(restarts);
}

void BM_TowerFrame(benchmark::State& state) { runTower(state, false, 1); }
void BM_TowerFrameStoringBestDistance(benchmark::State& state) { runTower(state, true, 1); }
void BM_TowerFrameAtLevel(benchmark::State& state) { runTower(state, false, static_cast<int>(state.range(0))); }
BENCHMARK(BM_TowerFrame);
BENCHMARK(BM_TowerFrameStoringBestDistance);
BENCHMARK(BM_TowerFrameAtLevel)->DenseRange(1, 5);
BENCHMARK(BM_BotPlanAtLevel)->DenseRange(1, 5, 4)->UseManualTime();

}  // namespace
