#include "game/content/sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/game_components.hpp"
#include "platform/audio/clip_library.hpp"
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
    {"coin", 0.25, false},    {"bigcoin", 0.5, false},       {"badcoin", 0.4, false},     {"jump", 0.25, false},
    {"run", 0.6, true},       {"bomb", 0.8, false},          {"door", 0.5, false},        {"tick", 0.1, false},
    {"go", 0.3, false},       {"woosh", 0.4, false},         {"celebration", 1.5, false}, {"menu_music", 8.0, true},
    {"run_music", 8.0, true}, {"gameover_music", 6.0, true}, {"ui_click", 0.08, false},
};

// The game's sounds in a library of their own, made once for the suite: the music takes a while.
ClipLibrary& sounds() {
  static ClipLibrary library;
  static const bool registered = (registerGameSounds(library), true);
  (void)registered;
  return library;
}

TEST(GameSounds, EveryClipHasItsLengthAndIsCleanAudio) {
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const ClipPtr clip = sounds().get(e.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_NEAR(clip->length(), e.seconds, 0.2 * e.seconds);
    const std::vector<float> s = clip->decoded();
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); }));
    const float peak = Mixer::peak(s.data(), s.size());
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.3f);
    EXPECT_GT(Mixer::rms(s.data(), s.size()), 0.02f);
  }
}

TEST(GameSounds, ClipsStartAndEndAtSilenceSoNothingClicks) {
  // A loop wraps from its last sample to its first; any clip can be cut off by the next one.
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const std::vector<float> s = sounds().get(e.name)->decoded();
    EXPECT_LT(std::fabs(s.front()), 0.02f);
    EXPECT_LT(std::fabs(s.back()), 0.02f);
    if (e.loops) {
      EXPECT_LT(std::fabs(s.back() - s.front()), 0.02f);
    }
  }
}

TEST(GameSounds, EveryNameIsRegisteredAndNoOther) {
  std::vector<std::string> expected;
  for (const Expected& e : kClips) expected.emplace_back(e.name);
  EXPECT_EQ(sounds().names(), expected);
  EXPECT_EQ(sounds().get("Coin"), nullptr) << "names are exact";

  // Registering again (several entry points do) changes nothing.
  const ClipPtr coin = sounds().get("coin");
  registerGameSounds(sounds());
  EXPECT_EQ(sounds().names(), expected);
  EXPECT_EQ(sounds().get("coin"), coin);
}

TEST(GameSounds, TheGameContentPutsThemWhereSceneDataLooks) {
  registerGameContent();
  const std::vector<std::string> names = ClipLibrary::instance().names();
  for (const Expected& e : kClips) {
    EXPECT_NE(std::find(names.begin(), names.end(), e.name), names.end()) << e.name;
  }
}

TEST(GameSounds, EveryProcessMakesTheSameSamples) {
  // A second library stands in for another run: its recipes start from scratch.
  ClipLibrary again;
  registerGameSounds(again);
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    const ClipPtr fresh = again.get(e.name);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, sounds().get(e.name));
    EXPECT_EQ(fresh->pcm(), sounds().get(e.name)->pcm());
  }
}

TEST(GameSounds, DistinctSoundsDiffer) {
  // A library that handed the same samples out under several names would pass every other test.
  const std::vector<std::string> names = sounds().names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_NE(sounds().get(names[i])->pcm(), sounds().get(names[j])->pcm()) << names[i] << " " << names[j];
    }
  }
}

}  // namespace
}  // namespace egg
