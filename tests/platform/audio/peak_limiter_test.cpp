/*
 * Runs made-up stereo waves through the limiter and checks its delay, its ceiling and the course
 * of its gain. The limiter works in place on interleaved frames and puts each frame out kLatency
 * frames after it went in, so outputs are compared with the input shifted by that lag. Delay and
 * gain carry over from one process() call to the next, which lets a signal be cut into blocks,
 * until reset() clears them.
 */
#include "platform/audio/peak_limiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace egg {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kLag = PeakLimiter::kLatency;

// Interleaved stereo of `frames` frames, both sides from `wave(frame)`.
std::vector<float> stereo(std::size_t frames, const std::function<float(std::size_t)>& wave) {
  std::vector<float> s(2 * frames);
  for (std::size_t f = 0; f < frames; ++f) s[2 * f] = s[2 * f + 1] = wave(f);
  return s;
}

float sine(std::size_t f, double hz, double amp) {
  return static_cast<float>(amp * std::sin(2.0 * M_PI * hz * static_cast<double>(f) / kRate));
}

float peakOf(const std::vector<float>& s, std::size_t from = 0) {
  float p = 0.f;
  for (std::size_t i = 2 * from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

// Runs the signal through in device-sized blocks.
void runInBlocks(PeakLimiter& lim, std::vector<float>& s, std::size_t block) {
  // The count is in frames and the last block may be short: 4000 frames in blocks of 512 make
  // seven full ones and one of 416.
  for (std::size_t f = 0; f < s.size() / 2; f += block)
    lim.process(s.data() + 2 * f, std::min(block, s.size() / 2 - f));
}

TEST(PeakLimiter, QuietSignalPassesUnchangedAfterTheLag) {
  const auto in = stereo(4000, [](std::size_t f) { return sine(f, 440, 0.85); });
  auto out = in;
  PeakLimiter lim(kRate);
  runInBlocks(lim, out, 512);
  for (std::size_t i = 0; i < 2 * kLag; ++i) ASSERT_EQ(out[i], 0.f) << "the delay starts silent";
  // Exact equality: at a gain of 1 not even rounding may touch the samples.
  for (std::size_t i = 2 * kLag; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 2 * kLag]) << "sample " << i;
  EXPECT_EQ(lim.gain(), 1.f);
}

TEST(PeakLimiter, NoSampleLeavesAboveTheCeiling) {
  struct Case {
    const char* what;
    std::function<float(std::size_t)> wave;
  };
  const Case cases[] = {
      {"constant far over", [](std::size_t) { return 3.0f; }},
      {"sine at twice full scale", [](std::size_t f) { return sine(f, 220, 2.0); }},
      {"sudden step from quiet", [](std::size_t f) { return f < 1000 ? 0.1f : -1.8f; }},
      {"single-sample spikes", [](std::size_t f) { return f % 997 == 0 ? 4.0f : sine(f, 330, 0.5); }},
      {"overlapping bursts",
       [](std::size_t f) {
         // Where all three parts meet, as in the first 400 frames, the sum can reach 0.6 + 0.8 +
         // 0.7 = 2.1.
         return sine(f, 110, 0.6) + (f % 8000 < 3000 ? sine(f, 900, 0.8) : 0.f) + (f % 5000 < 400 ? 0.7f : 0.f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One frame at a time, a size that leaves a remainder (30000 = 476 * 63 + 12), and two larger
    // ones: how the signal is cut must not matter.
    for (std::size_t block : {1u, 63u, 512u, 1024u}) {
      SCOPED_TRACE(::testing::Message() << "block " << block);
      auto s = stereo(30000, c.wave);
      PeakLimiter lim(kRate);
      runInBlocks(lim, s, block);
      EXPECT_LE(peakOf(s), PeakLimiter::kCeiling);
      EXPECT_GT(peakOf(s), 0.8f * PeakLimiter::kCeiling) << "limiting, not silencing";
    }
  }
}

TEST(PeakLimiter, GainEasesDownAheadOfAPeakAndRecovers) {
  // Quiet, a loud stretch of 0.2 s, quiet again for 3 s.
  constexpr std::size_t loudFrom = 4410, loudTo = loudFrom + 8820, frames = loudTo + 3 * kRate;
  const auto in = stereo(frames, [](std::size_t f) { return sine(f, 300, f >= loudFrom && f < loudTo ? 1.6 : 0.3); });
  // A 300 Hz cycle is 147 frames, with crests 36.75 and 110.25 frames in, between samples. The
  // loudest sample is thus a little under 1.6, and the deepest cut is worked out from it, not from
  // the amplitude.
  std::size_t loudest = loudFrom;
  for (std::size_t f = loudFrom; f < loudTo; ++f)
    if (std::fabs(in[2 * f]) > std::fabs(in[2 * loudest])) loudest = f;
  const float deepest = PeakLimiter::kCeiling / std::fabs(in[2 * loudest]);

  auto out = in;
  PeakLimiter lim(kRate);
  std::vector<float> gains;  // gains[n] is applied to input frame n - kLag
  for (std::size_t f = 0; f < frames; ++f) {
    // One frame per call, so that gain() can be read after each.
    lim.process(out.data() + 2 * f, 1);
    gains.push_back(lim.gain());
  }
  EXPECT_EQ(gains[loudFrom - 1], 1.f) << "nothing is cut before the look-ahead sees the peak";
  EXPECT_LE(gains[loudest + kLag], deepest + 1e-6f) << "the cut is complete when the loudest sample comes out";
  EXPECT_GT(*std::min_element(gains.begin(), gains.end()), deepest - 1e-6f) << "and no deeper than needed";
  // A ramp over the look-ahead, not a jump: no frame drops more than the deepest cut shared out.
  float largestDrop = 0.f;
  for (std::size_t f = 1; f < frames; ++f) largestDrop = std::max(largestDrop, gains[f - 1] - gains[f]);
  EXPECT_LE(largestDrop, (1.f - deepest) / PeakLimiter::kLookAhead + 1e-5f);
  // Well on the way back after one time constant, but not snapped back; fully back in 1.5 s.
  const std::size_t tau = static_cast<std::size_t>(PeakLimiter::kReleaseSeconds * kRate);
  // An exponential recovery makes up 1 - 1/e, about 63 %, of the cut in one time constant; asking
  // for half leaves room.
  EXPECT_GT(gains[loudTo + kLag + tau], deepest + 0.5f * (1.f - deepest));
  EXPECT_LT(gains[loudTo + kLag + tau], 0.99f) << "the recovery is slow, not a snap back";
  const std::size_t back = loudTo + 3 * kRate / 2;
  EXPECT_EQ(gains[back], 1.f);
  // From then on the quiet signal is passed exactly again.
  for (std::size_t f = back; f < frames; ++f) ASSERT_EQ(out[2 * f], in[2 * (f - kLag)]) << f;
}

TEST(PeakLimiter, ResetForgetsTheDelayAndTheGain) {
  auto s = stereo(2000, [](std::size_t) { return 2.0f; });
  PeakLimiter lim(kRate);
  lim.process(s.data(), 2000);
  // An input of 2.0 needs a gain of half the ceiling. Had that gain outlived reset(), the 0.25
  // below would come out smaller.
  EXPECT_LT(lim.gain(), 0.5f);
  lim.reset();
  EXPECT_EQ(lim.gain(), 1.f);
  auto quiet = stereo(kLag + 10, [](std::size_t) { return 0.25f; });
  lim.process(quiet.data(), kLag + 10);
  for (std::size_t i = 0; i < 2 * kLag; ++i) ASSERT_EQ(quiet[i], 0.f) << "nothing of the loud signal is left";
  EXPECT_EQ(quiet[2 * kLag], 0.25f);
}

}  // namespace
}  // namespace egg
