#include <benchmark/benchmark.h>

#include <vector>

#include "game/game_components.hpp"
#include "platform/audio/clip_library.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/audio/peak_limiter.hpp"

namespace {

// The game's own sounds, so the mix carries the game's load.
egg::ClipPtr gameClip(const char* name) {
  egg::registerGameContent();
  return egg::ClipLibrary::instance().get(name);
}

// A busy moment of play: the run music plus the given number of layered effects, all looping so
// the load stays constant while the benchmark runs.
void fill(egg::Mixer& m, int voices, float pitch) {
  const egg::SourceId music = m.createSource();
  m.setPitch(music, pitch);
  m.play(music, gameClip("run_music"), true);
  const char* effects[] = {"coin", "jump", "run", "bomb", "woosh"};
  for (int i = 1; i < voices; ++i) {
    const egg::SourceId s = m.createSource();
    m.setPitch(s, pitch);
    m.play(s, gameClip(effects[i % 5]), true);
  }
}

void BM_MixerRenderBlock(benchmark::State& state) {
  egg::Mixer m;
  fill(m, static_cast<int>(state.range(0)), state.range(1) ? 1.37f : 1.0f);
  std::vector<float> out(egg::Mixer::kBlockFrames * 2);
  for (auto _ : state) {
    m.render(out.data(), egg::Mixer::kBlockFrames);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are voice-frames: one voice mixed into one output frame.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(egg::Mixer::kBlockFrames) * state.range(0));
}
BENCHMARK(BM_MixerRenderBlock)->ArgsProduct({{1, 16, 64}, {0, 1}})->ArgNames({"voices", "pitched"});

// The master bus limiter alone on one device block: a quiet mix it passes, and a mix far over
// full scale that it holds down all the time.
void BM_PeakLimiterBlock(benchmark::State& state) {
  egg::PeakLimiter limiter(egg::Mixer::kSampleRate);
  const float level = state.range(0) ? 2.5f : 0.4f;
  std::vector<float> block(egg::Mixer::kBlockFrames * 2);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = (i / 2) % 100 < 50 ? level : -level;
  std::vector<float> out(block.size());
  for (auto _ : state) {
    out = block;
    limiter.process(out.data(), egg::Mixer::kBlockFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(egg::Mixer::kBlockFrames));
}
BENCHMARK(BM_PeakLimiterBlock)->Arg(0)->Arg(1)->ArgName("limiting");

// What a headless frame pays for sound at 60 frames a second.
void BM_MixerAdvanceFrame(benchmark::State& state) {
  egg::Mixer m;
  fill(m, 16, 1.0f);
  for (auto _ : state) m.advance(1.0 / 60.0);
}
BENCHMARK(BM_MixerAdvanceFrame);

// The game thread's per-frame calls on one source: volume from the switches, then is-playing.
void BM_MixerSourceCalls(benchmark::State& state) {
  egg::Mixer m;
  fill(m, 16, 1.0f);
  const egg::SourceId s = m.createSource();
  const egg::ClipPtr coin = gameClip("coin");
  for (auto _ : state) {
    m.setVolume(s, 1.0f);
    if (!m.isPlaying(s)) m.playOneShot(s, coin, 1.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MixerSourceCalls);

}  // namespace
