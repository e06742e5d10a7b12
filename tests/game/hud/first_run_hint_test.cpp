// The jump hint on the real scene: a launch with no best distance stored shows it from the go
// sign of the run until the egg's first jump; a launch that finds a best distance never does.
#include "game/hud/first_run_hint.hpp"

#include <gtest/gtest.h>

#include "game/flow/level_manager.hpp"
#include "game/services/preference_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/tap_injector.hpp"

namespace egg {
namespace {

using test::GameHarness;
using test::TapInjector;

struct HintScene {
  GameHarness h;
  std::unique_ptr<TapInjector> taps;

  explicit HintScene(bool bestStored) {
    if (bestStored) PreferenceStore::open(h.data.file("preferences.db"))->setFloat(prefkey::PlayerBestDistance, 12.f);
    h.start().frames(1);
    taps = std::make_unique<TapInjector>(h.engine());
  }
  bool shown() { return h.scene().findByPath("Canvas/FirstRunHint/Hint")->activeInHierarchy(); }
  void play() {
    std::string why;
    ASSERT_TRUE(uiClickObject(h.scene(), "Canvas/PlayButton", &why)) << why;
  }
};

TEST(FirstRunHint, ShowsFromTheGoSignUntilTheFirstJump) {
  HintScene s(false);
  EXPECT_TRUE(s.h.one<FirstRunHint>().firstRun());
  s.h.advance(0.5);
  EXPECT_FALSE(s.shown());  // not on the menu
  s.play();
  s.h.advance(1.0);
  EXPECT_FALSE(s.shown());  // nor during the countdown
  s.h.advance(0.8);
  ASSERT_TRUE(s.h.one<LevelManager>().gamePlaying);
  EXPECT_TRUE(s.shown());
  s.h.advance(0.5);
  EXPECT_TRUE(s.shown());
  std::string why;
  ASSERT_TRUE(uiClickObject(s.h.scene(), "Canvas/PauseButton", &why)) << why;
  s.h.frames(1);
  EXPECT_FALSE(s.shown()) << "no tap jumps under the pause panel";
  s.h.advance(1.0);  // the panel slides in
  EXPECT_FALSE(s.shown());
  ASSERT_TRUE(uiClickObject(s.h.scene(), "Canvas/PauseMenu/PauseMenuPanel/Window/ResumeButton", &why)) << why;
  s.h.advance(2.2);  // the resume countdown
  EXPECT_TRUE(s.shown()) << "back with the run";
  s.taps->tapNextFrame();
  s.h.frames(2);
  EXPECT_FALSE(s.shown());
  s.h.advance(3.0);  // landed again: it stays gone
  EXPECT_FALSE(s.shown());
}

TEST(FirstRunHint, NeverShowsOnceABestDistanceIsStored) {
  HintScene s(true);
  EXPECT_FALSE(s.h.one<FirstRunHint>().firstRun());
  s.play();
  for (int i = 0; i < 8; ++i) {
    s.h.advance(0.5);
    EXPECT_FALSE(s.shown());
  }
}

}  // namespace
}  // namespace egg
