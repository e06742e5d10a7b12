// The pause menu on the real scene: the countdown that starts a run, pausing within the frame,
// the resume countdown in real time while the time scale is 0, Escape through the hit test, the
// quit confirmation, and pauses outside a run.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/cam_shake.hpp"
#include "game/flow/fade_texture.hpp"
#include "game/flow/level_manager.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/char_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr const char* kPauseButton = "Canvas/PauseButton";
constexpr const char* kResume = "Canvas/PauseMenu/PauseMenuPanel/Window/ResumeButton";
constexpr const char* kQuit = "Canvas/PauseMenu/PauseMenuPanel/Window/QuitButton";
constexpr const char* kQuitNo = "Canvas/PauseMenu/QuitPopUp/Window/NoButton";

struct PauseScene {
  GameHarness h;
  PauseMenu* pm = nullptr;
  LevelManager* lm = nullptr;

  PauseScene() {
    h.start().frames(1);
    pm = &h.one<PauseMenu>();
    lm = &h.one<LevelManager>();
  }
  ~PauseScene() { LevelManager::sfxActive = true; }

  Engine& engine() { return h.engine(); }
  float timeScale() { return engine().time.timeScale; }
  ::testing::AssertionResult click(const char* path) {
    std::string why;
    if (uiClickObject(engine().scene, path, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }
  // What the countdown shows now: "3", "2", "1", "go" or "" (several at once is a fault).
  std::string showing() {
    std::string s;
    if (pm->number3->activeSelf()) s += "3";
    if (pm->number2->activeSelf()) s += "2";
    if (pm->number1->activeSelf()) s += "1";
    if (pm->go->activeSelf()) s += "go";
    return s;
  }
  void startRun() {
    lm->GameReady();
    pm->StartCountdown();
    h.advance(3.2);  // past the go sign too
    ASSERT_TRUE(lm->gamePlaying);
    ASSERT_EQ(showing(), "");
  }
  std::string panelState() { return pm->pauseMenuPanel->getComponent<Animator>()->currentState(); }
};

TEST(PauseMenu, StartCountdownTicksEveryHalfSecondAndStartsTheRunAtTheGoSign) {
  PauseScene s;
  ASSERT_TRUE(s.pm->player && s.pm->shake && s.pm->manager && s.pm->uIControl);
  auto* pauseImage = s.pm->pauseButton->getComponent<Image>();
  EXPECT_FALSE(pauseImage->raycastTarget) << "no pausing in the menu";
  ASSERT_TRUE(s.lm->startMusicAudioSource->isPlaying());

  s.pm->StartCountdown();
  EXPECT_EQ(s.showing(), "3");
  EXPECT_FALSE(s.lm->startMusicAudioSource->isPlaying());
  EXPECT_TRUE(s.pm->countdownAudioSource->isPlaying());
  struct Step {
    double at;
    const char* shows;
    bool playing;
    float goTarget;  // where the go sign's fader aims
  } steps[] = {{0.45, "3", false, 1}, {0.55, "2", false, 1}, {1.05, "1", false, 1},
               {1.45, "1", false, 1}, {1.55, "go", true, 1}, {1.95, "go", true, 1},
               {2.05, "go", true, 0}, {2.9, "go", true, 0},  {3.1, "", true, 1}};
  const double t0 = s.h.run->clock();
  for (auto st : steps) {
    s.h.advance(t0 + st.at - s.h.run->clock());
    SCOPED_TRACE(st.at);
    EXPECT_EQ(s.showing(), st.shows);
    EXPECT_EQ(s.lm->gamePlaying, st.playing);
    EXPECT_EQ(s.timeScale(), 1.f) << "the start countdown leaves the time scale alone";
    if (st.at > 1.5) {
      EXPECT_EQ(s.pm->go->getComponent<FadeTexture>()->targetAlpha, st.goTarget);
    }
  }
  EXPECT_TRUE(pauseImage->raycastTarget);
  EXPECT_EQ(s.pm->pauseButton->getComponent<FadeTexture>()->targetAlpha, 1.f);
  EXPECT_EQ(s.pm->go->getComponent<FadeTexture>()->targetAlpha, 1.f) << "ready for the next countdown";
  EXPECT_FALSE(s.pm->isPaused);
}

TEST(PauseMenu, PauseFreezesWithinTheFrameAndFlagsATenthLater) {
  PauseScene s;
  s.startRun();
  s.pm->shake->ShakeCamera(1.f, 5.f);
  ASSERT_TRUE(s.click(kPauseButton));
  EXPECT_EQ(s.timeScale(), 0.f);
  EXPECT_FALSE(s.pm->player->enabled());
  EXPECT_FALSE(s.pm->isPaused);
  EXPECT_TRUE(s.pm->pauseMenuPanel->activeSelf());
  EXPECT_EQ(s.pm->shake->shakeAmount, 0.f);

  const double gameClock = s.engine().time.time;
  s.h.advance(0.05);
  EXPECT_FALSE(s.pm->isPaused);
  s.h.advance(0.1);
  EXPECT_TRUE(s.pm->isPaused);
  s.h.advance(1.0);
  EXPECT_EQ(s.panelState(), "Shown") << "the panel moves in real time";
  EXPECT_EQ(s.engine().time.time, gameClock) << "scaled time stands still";
  EXPECT_FALSE(s.lm->playButton->activeSelf());
}

TEST(PauseMenu, PauseRightAfterTheGoSignPutsTheSignAway) {
  PauseScene s;
  s.lm->GameReady();
  s.pm->StartCountdown();
  s.h.advance(1.6);
  ASSERT_EQ(s.showing(), "go");
  ASSERT_TRUE(s.click(kPauseButton));
  EXPECT_EQ(s.showing(), "") << "the go sign would cover the pause panel";
  s.h.advance(0.5);
  ASSERT_TRUE(s.click(kResume));
  s.h.advance(1.4);
  EXPECT_EQ(s.showing(), "1");
  s.h.advance(0.2);
  EXPECT_EQ(s.showing(), "go") << "the resume countdown shows its own go sign";
  s.h.advance(1.6);
  EXPECT_EQ(s.showing(), "");
  EXPECT_EQ(s.pm->go->getComponent<FadeTexture>()->targetAlpha, 1.f) << "ready for the next countdown";
}

TEST(PauseMenu, ResumeCountdownTicksInRealTimeWhileFrozen) {
  PauseScene s;
  s.startRun();
  ASSERT_TRUE(s.click(kPauseButton));
  s.h.advance(0.5);
  const double gameClock = s.engine().time.time;

  ASSERT_TRUE(s.click(kResume));
  EXPECT_EQ(s.showing(), "3");
  EXPECT_TRUE(s.pm->countdownAudioSource->isPlaying());
  struct Step {
    double at;
    const char* shows;
    bool frozen;
  } steps[] = {{0.45, "3", true}, {0.55, "2", true}, {1.05, "1", true}, {1.45, "1", true}, {1.55, "go", false}};
  const double t0 = s.h.run->clock();
  for (auto st : steps) {
    s.h.advance(t0 + st.at - s.h.run->clock());
    SCOPED_TRACE(st.at);
    EXPECT_EQ(s.showing(), st.shows);
    EXPECT_EQ(s.timeScale(), st.frozen ? 0.f : 1.f);
    EXPECT_EQ(s.pm->isPaused, st.frozen);
    EXPECT_EQ(s.pm->player->enabled(), !st.frozen);
    if (st.frozen) {
      EXPECT_EQ(s.engine().time.time, gameClock);
    }
  }
  EXPECT_FALSE(s.pm->pauseMenuPanel->activeSelf());
  EXPECT_GT(s.engine().time.time, gameClock);
  s.h.advance(1.6);
  EXPECT_EQ(s.showing(), "");
}

TEST(PauseMenu, EscapePressesPauseThenResumeThroughTheHitTest) {
  PauseScene s;
  s.startRun();
  auto escape = [&] {
    s.engine().input.ui.escapePressedThisFrame = true;
    dispatchUiInput(s.engine().scene, s.engine().input);
    s.engine().input.ui.escapePressedThisFrame = false;
  };
  escape();
  EXPECT_EQ(s.timeScale(), 0.f);
  s.h.advance(0.5);
  escape();  // the pause panel covers the pause button, so this reaches the resume button
  EXPECT_EQ(s.showing(), "3");
  s.h.advance(1.6);
  EXPECT_EQ(s.timeScale(), 1.f);
  EXPECT_FALSE(s.pm->isPaused);
}

// A player with only a keyboard: Space presses play on the menu and is the egg's tap in a run;
// a mouse press where no button is stays a tap and never presses play.
TEST(PauseMenu, SpacePressesPlayOnTheMenuAndTapsDuringTheRun) {
  PauseScene s;
  InputState& in = s.engine().input;
  in.ui.addPress(vec2(540.f, 1500.f));  // empty sky above the play button
  dispatchUiInput(s.engine().scene, in);
  EXPECT_TRUE(in.tap.pressedThisFrame) << "a press on no button is the egg's tap";
  in.tap.pressedThisFrame = false;
  s.h.advance(0.5);
  EXPECT_EQ(s.showing(), "") << "a press beside the play button starts nothing";

  in.tap.pressedThisFrame = true;  // Space, as the device hands it over
  dispatchUiInput(s.engine().scene, in);
  EXPECT_FALSE(in.tap.pressedThisFrame) << "the play button took the key";
  s.h.advance(0.1);
  EXPECT_EQ(s.showing(), "3");
  s.h.advance(3.2);
  ASSERT_TRUE(s.lm->gamePlaying);

  in.tap.pressedThisFrame = true;
  dispatchUiInput(s.engine().scene, in);
  EXPECT_TRUE(in.tap.pressedThisFrame) << "in a run Space jumps";
  in.tap.pressedThisFrame = false;
}

TEST(PauseMenu, QuitConfirmationOpensOverThePauseAndClosesBackToIt) {
  PauseScene s;
  s.startRun();
  ASSERT_TRUE(s.click(kPauseButton));
  s.h.advance(0.5);
  ASSERT_TRUE(s.click(kQuit));
  EXPECT_TRUE(s.pm->quitPopUpPanel->activeSelf());
  s.h.advance(0.5);
  EXPECT_EQ(s.panelState(), "Gone");
  EXPECT_EQ(s.timeScale(), 0.f);
  EXPECT_TRUE(s.pm->isPaused);

  ASSERT_TRUE(s.click(kQuitNo));
  s.h.advance(0.2);
  EXPECT_TRUE(s.pm->quitPopUpPanel->activeSelf());
  s.h.advance(0.1);
  EXPECT_FALSE(s.pm->quitPopUpPanel->activeSelf());
  s.h.advance(0.5);
  EXPECT_EQ(s.panelState(), "Shown");
  EXPECT_EQ(s.timeScale(), 0.f);
  EXPECT_TRUE(s.pm->isPaused);
  EXPECT_FALSE(s.pm->player->enabled());
}

// Sent away, a run pauses through its pause button; a second time does not resume it, and outside
// a run nothing happens.
TEST(PauseMenu, SendingTheGameAwayPausesARunAndNothingElse) {
  PauseScene s;
  auto sendAway = [&] {
    s.engine().input.ui.sentAwayThisFrame = true;
    dispatchUiInput(s.engine().scene, s.engine().input);
    s.engine().input.ui.sentAwayThisFrame = false;
  };
  sendAway();
  s.h.advance(0.3);
  EXPECT_EQ(s.timeScale(), 1.f) << "in the menu";
  EXPECT_FALSE(s.pm->isPaused);

  s.startRun();
  sendAway();
  EXPECT_EQ(s.timeScale(), 0.f);
  s.h.advance(0.5);
  EXPECT_TRUE(s.pm->isPaused);
  EXPECT_EQ(s.panelState(), "Shown");
  sendAway();  // the pause panel covers the pause button: the resume button is never pressed
  s.h.advance(1.6);
  EXPECT_EQ(s.showing(), "");
  EXPECT_TRUE(s.pm->isPaused);
  EXPECT_EQ(s.timeScale(), 0.f);
}

// A pause with no run to resume would freeze the game for good: Resume() is refused there.
TEST(PauseMenu, PauseAndResumeDoNothingOutsideARun) {
  PauseScene s;
  auto unchanged = [&](const char* when) {
    SCOPED_TRACE(when);
    s.h.advance(0.3);
    EXPECT_EQ(s.timeScale(), 1.f);
    EXPECT_FALSE(s.pm->isPaused);
    EXPECT_TRUE(s.pm->player->enabled());
    EXPECT_FALSE(s.pm->pauseMenuPanel->activeSelf());
  };
  s.pm->Pause();
  unchanged("in the menu");

  // The game-over panel gives the pause button its hits back.
  auto& menu = s.h.one<GameOverMenu>();
  menu.GameOver();
  s.h.advance(2.5);
  ASSERT_TRUE(s.pm->pauseButton->getComponent<Image>()->raycastTarget);
  EXPECT_TRUE(s.click(kPauseButton));
  unchanged("with the game-over panel up");

  // The reset flow waits in scaled time and still finishes.
  menu.ResetGame();
  s.h.advance(6.0);
  EXPECT_FALSE(s.lm->inGameOverScene);

  s.pm->isPaused = true;
  s.engine().time.timeScale = 0.5f;
  s.pm->player->setEnabled(false);
  s.pm->Resume();
  EXPECT_TRUE(s.pm->isPaused);
  EXPECT_EQ(s.timeScale(), 0.5f);
  EXPECT_FALSE(s.pm->player->enabled());
  s.engine().time.timeScale = 1.f;
}

TEST(PauseMenu, TicksFollowTheSoundSwitch) {
  PauseScene s;
  for (bool sfx : {false, true}) {
    LevelManager::sfxActive = sfx;
    s.h.frames(1);
    EXPECT_EQ(s.pm->countdownAudioSource->volume(), sfx ? 1.f : 0.f);
  }
}

}  // namespace
}  // namespace egg
