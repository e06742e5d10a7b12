#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_synth.hpp"
#include "platform/audio/mixer.hpp"

namespace egg {
namespace {

struct Expected {
  const char* name;
  double seconds;
  bool loops;
};

// What the game's scenes rely on: each sound's rough length and whether it is played as a loop.
constexpr Expected kClips[] = {
    {"coin", 0.25, false},        {"bigcoin", 0.5, false},     {"badcoin", 0.4, false},
    {"jump", 0.25, false},        {"run", 0.6, true},          {"bomb", 0.8, false},
    {"door", 0.5, false},         {"tick", 0.1, false},        {"go", 0.3, false},
    {"woosh", 0.4, false},        {"celebration", 1.5, false}, {"menu_music", 8.0, true},
    {"run_music", 8.0, true},     {"gameover_music", 6.0, true}, {"ui_click", 0.08, false},
};

TEST(ClipSynth, EveryClipHasItsLengthAndIsCleanAudio) {
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const ClipPtr clip = synthClip(e.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_NEAR(clip->length(), e.seconds, 0.2 * e.seconds);
    const std::vector<float>& s = clip->samples();
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); }));
    const float peak = Mixer::peak(s.data(), s.size());
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.3f);
    EXPECT_GT(Mixer::rms(s.data(), s.size()), 0.02f);
  }
}

TEST(ClipSynth, ClipsStartAndEndAtSilenceSoNothingClicks) {
  // A loop wraps from its last sample to its first; any clip can be cut off by the next one.
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const std::vector<float>& s = synthClip(e.name)->samples();
    EXPECT_LT(std::fabs(s.front()), 0.02f);
    EXPECT_LT(std::fabs(s.back()), 0.02f);
    if (e.loops) {
      EXPECT_LT(std::fabs(s.back() - s.front()), 0.02f);
    }
  }
}

TEST(ClipSynth, LibraryIsNamedAndCached) {
  const std::vector<std::string> names = synthClipNames();
  for (const Expected& e : kClips) {
    EXPECT_NE(std::find(names.begin(), names.end(), e.name), names.end()) << e.name;
  }
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const ClipPtr clip = synthClip(n);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(synthClip(n), clip) << "generated once, then shared";
  }
  EXPECT_EQ(synthClip("no_such_sound"), nullptr);
  EXPECT_EQ(synthClip(""), nullptr);
  EXPECT_EQ(synthClip("Coin"), nullptr) << "names are exact";
}

TEST(ClipSynth, MadeInTheBackgroundTheyAreStillMadeOnceForEveryCaller) {
  // The game asks for clips while the worker is making them, from the other end of the library.
  std::future<void> made = synthAllClipsInBackground();
  const std::vector<std::string> names = synthClipNames();
  std::vector<ClipPtr> asked(names.size());
  for (std::size_t i = names.size(); i-- > 0;) asked[i] = synthClip(names[i]);
  made.get();
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(asked[i], nullptr);
    EXPECT_EQ(asked[i]->name(), names[i]);
    EXPECT_EQ(synthClip(names[i]), asked[i]) << "one clip, whoever asked first";
    EXPECT_FALSE(asked[i]->samples().empty());
  }
}

TEST(ClipSynth, DistinctSoundsDiffer) {
  // A library that handed the same samples out under several names would pass every other test.
  const std::vector<std::string> names = synthClipNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_NE(synthClip(names[i])->samples(), synthClip(names[j])->samples()) << names[i] << " " << names[j];
    }
  }
}

}  // namespace
}  // namespace egg
