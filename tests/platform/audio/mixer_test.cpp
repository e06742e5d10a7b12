/*
 * Drives the mixer with no sound hardware: advance() moves its time, or render() pulls sample
 * blocks, and the tests then read voices, playing state and the mixed samples. A source has one
 * main sound, replaced by the next play(), and one-shots that sound beside it from a limited pool.
 * The mix passes through a peak limiter, which delays it by a fixed lag and keeps it under a
 * ceiling. Lengths are checked a little before and a little after the expected end, so the exact
 * last frame does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/audio/mixer.hpp"
#include "platform/audio/null_audio_device.hpp"
#include "platform/core/log.hpp"

namespace egg {
namespace {

ClipPtr constantClip(double seconds, float value = 0.5f) {
  // Rounded, not cut off, as a product just under a whole number would lose a frame; 0.1 s gives
  // 4800.
  const auto frames = static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate));
  return std::make_shared<const AudioClip>("constant", std::vector<float>(frames, value));
}

// Covers only the block mixed last: after a long advance(), a sound that ended early in it no
// longer counts.
float lastPeak(const Mixer& m) { return Mixer::peak(m.lastBlock().data(), m.lastBlock().size()); }

class MixerTest : public ::testing::Test {
protected:
  Mixer mixer;
  SourceId src = mixer.createSource();
};

TEST(Mixer, SoundPlaysForItsLengthThenEnds) {
  struct Case {
    const char* what;
    bool oneShot;
    bool loop;
  };
  for (const Case& c : {Case{"main", false, false}, Case{"one-shot", true, false}, Case{"loop", false, true}}) {
    SCOPED_TRACE(c.what);
    Mixer m;
    const SourceId s = m.createSource();
    if (c.oneShot)
      m.playOneShot(s, constantClip(0.5), 1.0f);
    else
      m.play(s, constantClip(0.5), c.loop);
    EXPECT_TRUE(m.isPlaying(s));
    m.advance(0.49);
    EXPECT_TRUE(m.isPlaying(s));
    EXPECT_GT(lastPeak(m), 0.4f);
    m.advance(0.02);
    EXPECT_EQ(m.isPlaying(s), c.loop);
    m.advance(10.0);
    EXPECT_EQ(m.isPlaying(s), c.loop);
    EXPECT_EQ(lastPeak(m) > 0.4f, c.loop);
  }
}

TEST_F(MixerTest, IsPlayingCountsOneShotsThatOutlastTheMainSound) {
  mixer.play(src, constantClip(0.2), false);
  mixer.playOneShot(src, constantClip(0.6), 1.0f);
  EXPECT_EQ(mixer.activeVoices(), 2u) << "a one-shot must not cut the main sound";
  mixer.advance(0.3);
  EXPECT_EQ(mixer.activeVoices(), 1u);
  EXPECT_TRUE(mixer.isPlaying(src));
  mixer.advance(0.31);
  EXPECT_FALSE(mixer.isPlaying(src));
}

TEST_F(MixerTest, PlayRestartsTheMainSoundAndLeavesOneShots) {
  const ClipPtr clip = constantClip(0.5);
  mixer.play(src, clip, false);
  mixer.playOneShot(src, constantClip(0.5), 1.0f);
  mixer.advance(0.3);
  mixer.play(src, clip, false);
  EXPECT_EQ(mixer.activeVoices(), 2u) << "play must not cut one-shots";
  mixer.advance(0.3);  // the one-shot has ended, the restarted main sound has 0.2 s left
  EXPECT_EQ(mixer.activeVoices(), 1u);
  EXPECT_TRUE(mixer.isPlaying(src));
  mixer.advance(0.21);
  EXPECT_FALSE(mixer.isPlaying(src));

  mixer.play(src, constantClip(1.0), false);
  mixer.play(src, nullptr, false);
  EXPECT_FALSE(mixer.isPlaying(src)) << "playing no clip ends the main sound";
}

TEST_F(MixerTest, StopEndsTheMainSoundAndEveryOneShotOfThatSourceOnly) {
  const SourceId other = mixer.createSource();
  mixer.play(src, constantClip(1.0), true);
  for (int i = 0; i < 3; ++i) mixer.playOneShot(src, constantClip(1.0), 1.0f);
  // At 0.25 against 0.5 for the stopped sounds, the peak tells which source is heard. stop() comes
  // before any mixing, so the limiter has had nothing loud to turn down.
  mixer.playOneShot(other, constantClip(1.0, 0.25f), 1.0f);
  mixer.stop(src);
  EXPECT_FALSE(mixer.isPlaying(src));
  EXPECT_TRUE(mixer.isPlaying(other));
  mixer.advance(0.1);
  EXPECT_FLOAT_EQ(lastPeak(mixer), 0.25f) << "only the other source may still be heard";
}

TEST(Mixer, OutputIsSourceVolumeTimesOneShotScaleTimesMaster) {
  struct Case {
    float volume, scale, master, peak;
  };
  // Constant clips hold 0.5, so the peak is 0.5 times the three factors: volume 0.5 gives 0.25. A
  // scale may exceed 1; 3 would give 1.5, which the limiter holds at its ceiling.
  for (const Case& c :
       {Case{1, 1, 1, 0.5f}, Case{0, 1, 1, 0}, Case{0.5f, 1, 1, 0.25f}, Case{1, 0.5f, 1, 0.25f},
        Case{1, 1, 0.5f, 0.25f}, Case{1, 1, 0, 0}, Case{1, 3, 1, PeakLimiter::kCeiling} /* limited */}) {
    SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " scale " << c.scale << " master " << c.master);
    Mixer m;
    const SourceId s = m.createSource();
    m.setVolume(s, c.volume);
    m.setMasterVolume(c.master);
    m.playOneShot(s, constantClip(0.5), c.scale);
    m.advance(0.1);
    EXPECT_NEAR(lastPeak(m), c.peak, 1e-6f);
    // Silent or not, the sound moves on and ends when it would.
    m.advance(0.39);
    EXPECT_TRUE(m.isPlaying(s));
    m.advance(0.02);
    EXPECT_FALSE(m.isPlaying(s));
  }
}

ClipPtr sineClip(double seconds, double hz, float amp) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate));
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i)
    s[i] = amp * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / AudioClip::kSampleRate));
  return std::make_shared<const AudioClip>("sine", std::move(s));
}

TEST(Mixer, OverlappingLoudSoundsNeverReachFullScaleAndQuietOnesPassUnchanged) {
  // Music at the game's music level under a jump, a death and a countdown tick, all at the game's
  // effect level and all at once: far over full scale summed.
  const ClipPtr music = sineClip(2.0, 110.0, 0.6f);
  // Both mixers play the same music through the same limiter lag, so their outputs can be compared
  // sample by sample once the effects are over.
  Mixer loud, alone;
  const SourceId musicSource = loud.createSource(), effects = loud.createSource();
  loud.play(musicSource, music, true);
  const SourceId reference = alone.createSource();
  alone.play(reference, music, true);

  constexpr std::size_t block = 1024, blocks = 6 * Mixer::kSampleRate / block;
  std::vector<float> out(2 * block), expected(2 * block);
  float peakDuringBursts = 0.f;
  std::size_t atFullScale = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    // The bursts start within 3 blocks of each other, under 0.1 s, so all six effects overlap:
    // with the music they could add up to 0.6 + 6 * 0.8 = 5.4.
    if (b == 10 || b == 12 || b == 13) {
      loud.playOneShot(effects, sineClip(0.4, 440.0 + 100.0 * b, 0.8f), 1.0f);
      loud.playOneShot(effects, sineClip(0.3, 97.0, 0.8f), 1.0f);
    }
    loud.render(out.data(), block);
    alone.render(expected.data(), block);
    for (float x : out) {
      peakDuringBursts = std::max(peakDuringBursts, std::fabs(x));
      atFullScale += std::fabs(x) >= 0.999f ? 1 : 0;
    }
    // Two seconds after the last burst the limiter is back at unity: the music alone again.
    if (b * block > 2 * Mixer::kSampleRate + 14 * block) {
      for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected[i], 1e-6f) << "block " << b;
    }
  }
  EXPECT_EQ(atFullScale, 0u);
  EXPECT_LE(peakDuringBursts, PeakLimiter::kCeiling);
  EXPECT_GT(peakDuringBursts, 0.85f) << "limited to the ceiling, not turned down wholesale";
}

TEST(Mixer, SettersClampToTheirRanges) {
  Mixer m;
  const SourceId s = m.createSource();
  m.setVolume(s, 2.0f);
  EXPECT_EQ(m.volume(s), 1.0f);
  // NaN fails every ordering comparison and so could slip through a plain clamp; it has to end up
  // as silence.
  m.setVolume(s, std::nanf(""));
  EXPECT_EQ(m.volume(s), 0.0f);
  m.setPitch(s, -1.0f);
  EXPECT_EQ(m.pitch(s), 0.0f);
  m.setPitch(s, 1000.0f);
  EXPECT_EQ(m.pitch(s), Mixer::kMaxPitch);
}

TEST(Mixer, PitchScalesHowLongASoundLasts) {
  struct Case {
    float pitch;
    double seconds;  // of a 0.5 s clip
  };
  for (const Case& c : {Case{2.0f, 0.25}, Case{0.5f, 1.0}, Case{1.5f, 1.0 / 3.0}}) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch);
    Mixer m;
    const SourceId s = m.createSource();
    m.setPitch(s, c.pitch);
    m.play(s, constantClip(0.5), false);
    m.playOneShot(s, constantClip(0.5), 1.0f);
    // The length is 0.5 s over the pitch, so 1.5 gives a third of a second. Main sound and
    // one-shot both follow the source's pitch and must end within 5 ms of that time.
    m.advance(c.seconds - 0.005);
    EXPECT_EQ(m.activeVoices(), 2u);
    m.advance(0.01);
    EXPECT_EQ(m.activeVoices(), 0u);
  }
}

TEST(Mixer, PitchZeroHoldsThePlaceSilently) {
  Mixer m;
  const SourceId s = m.createSource();
  m.play(s, constantClip(0.5), false);
  m.advance(0.2);
  m.setPitch(s, 0.0f);
  // Held time must not count: 0.2 s before and 0.29 s after come to 0.49 s of the clip, however
  // long the pause.
  m.advance(30.0);
  EXPECT_TRUE(m.isPlaying(s));
  EXPECT_EQ(lastPeak(m), 0.0f);
  m.setPitch(s, 1.0f);
  m.advance(0.29);
  EXPECT_TRUE(m.isPlaying(s)) << "the sound resumes where it was held";
  EXPECT_GT(lastPeak(m), 0.4f);
  m.advance(0.02);
  EXPECT_FALSE(m.isPlaying(s));
}

TEST(Mixer, ResamplesByLinearInterpolation) {
  std::vector<float> ramp(1000);
  // On a straight ramp the exact value at position p is 0.001 * p. At pitch 0.5 frame 1 sits at
  // position 0.5 and must be 0.0005; picking the nearest sample would miss by far more than the
  // tolerance.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.001f * static_cast<float>(i);
  const auto rampClip = std::make_shared<const AudioClip>("ramp", ramp);
  for (float pitch : {0.5f, 1.5f, 0.3f}) {
    SCOPED_TRACE(::testing::Message() << "pitch " << pitch);
    Mixer m;
    const SourceId s = m.createSource();
    m.setPitch(s, pitch);
    m.play(s, rampClip, false);
    constexpr std::size_t lag = PeakLimiter::kLatency;
    float out[2 * (lag + 16)];
    // The first lag frames are the limiter's silence; frame f of the sound comes out at lag + f,
    // left sample first.
    m.render(out, lag + 16);
    for (std::size_t f = 0; f < 16; ++f) {
      const float x = out[2 * (lag + f)];
      // Clips hold 16-bit samples: within one step of the exact ramp.
      EXPECT_NEAR(x, 0.001f * pitch * static_cast<float>(f), 1.0f / AudioClip::kFullScale) << "frame " << f;
      EXPECT_EQ(out[2 * (lag + f) + 1], x) << "a mono clip sounds the same on both sides";
    }
  }

  // A loop interpolates across its seam into its first sample.
  Mixer m;
  const SourceId s = m.createSource();
  m.setPitch(s, 0.5f);
  m.play(s, std::make_shared<const AudioClip>("seam", std::vector<float>{0.2f, 1.0f}), true);
  // Quiet enough to pass the limiter untouched.
  m.setVolume(s, 0.8f);
  constexpr std::size_t lag = PeakLimiter::kLatency;
  float out[2 * (lag + 6)];
  m.render(out, lag + 6);
  // The position moves by half a sample: 0.2, halfway 0.6, 1.0, then halfway from 1.0 back to the
  // first sample, 0.6 again.
  const float expected[6] = {0.2f, 0.6f, 1.0f, 0.6f, 0.2f, 0.6f};
  for (int f = 0; f < 6; ++f)
    EXPECT_NEAR(out[2 * (lag + f)], 0.8f * expected[f], 1.0f / AudioClip::kFullScale) << "frame " << f;
}

TEST(Mixer, ManySmallStepsAddUpToTheSameTime) {
  // 0.7 of a frame per step: dropping the fraction would never move the sound at all.
  Mixer m;
  const SourceId s = m.createSource();
  m.play(s, constantClip(0.1), false);  // 4800 frames: 6857.1 steps
  const double step = 0.7 / Mixer::kSampleRate;
  // 6800 steps of 0.7 frame make 4760 of the 4800 frames; 100 more make 4830.
  for (int i = 0; i < 6800; ++i) m.advance(step);
  EXPECT_TRUE(m.isPlaying(s));
  for (int i = 0; i < 100; ++i) m.advance(step);
  EXPECT_FALSE(m.isPlaying(s));
}

TEST(Mixer, BadStepsAreIgnored) {
  Mixer m;
  const SourceId s = m.createSource();
  m.play(s, constantClip(0.5), false);
  // An infinite step would have no end to mix to, and a NaN kept in the carried fraction would
  // spoil later steps. The 0.51 s that follows shows that time still moves as normal.
  for (double dt : {-1.0, 0.0, std::nan(""), static_cast<double>(INFINITY)}) m.advance(dt);
  EXPECT_TRUE(m.isPlaying(s));
  m.advance(0.51);
  EXPECT_FALSE(m.isPlaying(s));
}

TEST(Mixer, DestroyedSourcesGoSilentAndTheirIdsStayDead) {
  Mixer m;
  const SourceId a = m.createSource();
  // Both differ from the defaults of 1, so a new source that inherited them would show it.
  m.setVolume(a, 0.0f);
  m.setPitch(a, 2.0f);
  m.play(a, constantClip(1.0), true);
  m.playOneShot(a, constantClip(1.0), 1.0f);
  m.destroySource(a);
  EXPECT_EQ(m.activeVoices(), 0u);
  EXPECT_FALSE(m.isPlaying(a));

  const SourceId b = m.createSource();  // likely reuses a's storage
  EXPECT_NE(b, a);
  EXPECT_EQ(m.volume(b), 1.0f);
  EXPECT_EQ(m.pitch(b), 1.0f);
  EXPECT_FALSE(m.isPlaying(b));

  // Counted from here, since the log is shared by the whole process. The five calls below on the
  // dead id must add exactly one line between them.
  const std::size_t linesBefore = Log::instance().lines().size();
  m.play(a, constantClip(1.0), false);
  m.playOneShot(a, constantClip(1.0), 1.0f);
  m.setVolume(a, 1.0f);
  m.stop(a);
  m.destroySource(a);
  EXPECT_FALSE(m.isPlaying(a));
  EXPECT_FALSE(m.isPlaying(b)) << "a stale id must not reach the source now in its place";
  EXPECT_EQ(m.volume(a), 0.0f);
  const auto& lines = Log::instance().lines();
  ASSERT_EQ(lines.size(), linesBefore + 1) << "the dropped sound is reported once";
  EXPECT_NE(lines.back().find("sound source " + std::to_string(a)), std::string::npos) << lines.back();
}

TEST(Mixer, FullVoicePoolCutsTheOldestOneShot) {
  // Room for two one-shots: the third takes the voice of the first, though they belong to
  // different sources.
  Mixer m(2);
  SourceId s[3] = {m.createSource(), m.createSource(), m.createSource()};
  for (SourceId id : s) m.playOneShot(id, constantClip(1.0), 1.0f);
  EXPECT_FALSE(m.isPlaying(s[0]));
  EXPECT_TRUE(m.isPlaying(s[1]));
  EXPECT_TRUE(m.isPlaying(s[2]));
  // Both one-shot voices are still taken, so this main sound must have one of its own.
  m.play(s[0], constantClip(1.0), false);
  EXPECT_TRUE(m.isPlaying(s[0])) << "main sounds never compete for one-shot voices";
}

TEST(Mixer, RenderOnAnotherThreadWhileTheGameChangesSources) {
  Mixer m(8);
  std::atomic<bool> done{false};
  std::atomic<bool> clean{true};
  std::thread device([&] {
    float out[2 * 256];
    while (!done.load()) {
      m.render(out, 256);
      for (float x : out) {
        if (!std::isfinite(x) || std::fabs(x) > PeakLimiter::kCeiling) clean = false;
      }
      std::this_thread::yield();  // a real device waits between blocks
    }
  });
  SourceId s = m.createSource();
  for (int i = 0; i < 2000; ++i) {
    // Fresh clips, so the voices often hold the last reference when they are replaced.
    m.play(s, constantClip(0.01 * (i % 7 + 1), 0.3f), i % 2 == 0);
    m.playOneShot(s, constantClip(0.005, 0.3f), 1.0f);
    m.setPitch(s, 0.5f + 0.25f * static_cast<float>(i % 5));
    if (i % 11 == 0) m.stop(s);
    if (i % 97 == 0) {
      m.destroySource(s);
      s = m.createSource();
    }
  }
  // Sources replaced above took their voices with them when destroyed, so stopping the current one
  // must leave none.
  m.stop(s);
  EXPECT_FALSE(m.isPlaying(s));
  // Set before join(), or the device loop would never end. Nothing above returns early: leaving
  // with the thread still joinable would terminate the program.
  done = true;
  device.join();
  EXPECT_TRUE(clean.load());
  EXPECT_EQ(m.activeVoices(), 0u);
}

TEST(NullAudioDevice, MovesTheMixerOnWithEachFrame) {
  Mixer m;
  NullAudioDevice device(m);
  AudioDevice& asDevice = device;
  const SourceId s = m.createSource();
  m.play(s, constantClip(0.5), false);
  // 29 frames come to 0.483 s of the 0.5 s clip. The 30th lands on 0.5 s, and its extra 1 ms
  // carries it past the end whatever the rounding.
  for (int frame = 0; frame < 29; ++frame) asDevice.update(1.0 / 60.0);
  EXPECT_TRUE(m.isPlaying(s));
  asDevice.update(1.0 / 60.0 + 0.001);
  EXPECT_FALSE(m.isPlaying(s));
}

}  // namespace
}  // namespace egg
