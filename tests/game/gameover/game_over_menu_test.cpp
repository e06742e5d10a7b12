// The game-over panel on the real scene: its arrival after the death, the continue timer and
// its label, one way out per appearance, the new-best celebration, hiding behind other panels
// and the sound switches. The egg's death is driven through GameOver() directly.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/cam_shake.hpp"
#include "game/flow/fade_texture.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/distance_counter.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/services/preference_keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Plays the end of a run on a started scene: it triggers the death, steps time until the panel and
// its timer arrive, then presses buttons by scene path or calls the menu's handlers by name. The
// outcome is read from the menu's objects, from the egg balance and from the routines running on
// the level manager, where a continue or a reset shows up as one flow. The new-best flag and the
// sound switches are static and outlive a scene, so the tests that change them also put them back.
constexpr const char* kContinue = "Canvas/GameOverPanel/ContinueButton";
constexpr const char* kReset = "Canvas/GameOverPanel/ResetButton";

// Owns the harness and borrows the three pointers from its scene, so they are good only as long as
// this object. A new scene starts with two eggs, which the expected balances count down from.
struct GameOverScene {
  GameHarness h;
  GameOverMenu* menu = nullptr;
  LevelManager* lm = nullptr;
  GoldeEggCounter* eggs = nullptr;

  GameOverScene() {
    // Cleared before the scene starts, so that a flag left over from elsewhere cannot bring up the
    // celebration.
    GameOverMenu::newBest = false;
    h.start().frames(1);
    menu = &h.one<GameOverMenu>();
    lm = &h.one<LevelManager>();
    eggs = &h.one<GoldeEggCounter>();
  }
  ~GameOverScene() { GameOverMenu::newBest = false; }

  // The death, then on until the panel has come in and finished sliding.
  void dieAndWaitForPanel() {
    menu->GameOver();
    // Two seconds until the panel arrives and a little over the half second it slides. The
    // continue timer has then used up about 0.6 s.
    h.advance(2.0 + 0.6);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(menu->continueTimer);
  }
  ::testing::AssertionResult click(const char* path) {
    std::string why;
    if (uiClickObject(h.engine().scene, path, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }
  // Continue and reset both run as routines owned by the level manager, so 0 means that neither
  // was accepted and 2 would mean both were.
  size_t flowsRunning() const { return h.run->engine().routines.runningOf(lm); }
  int pieces() { return static_cast<int>(h.scene().findAll<TowerMovement>().size()); }
  GameObject* object(const char* path) { return h.scene().findByPath(path); }
};

TEST(GameOverMenu, PanelComesInTwoSecondsAfterTheDeathWithTheTimer) {
  GameOverScene s;
  auto& m = *s.menu;
  ASSERT_TRUE(m.manager && m.goldenEgg && m.distanceCount && m.shake && m.uIControl);
  // The meter and the shake are set going by hand, so that GameOver() has something to stop.
  m.distanceCount->meterIncresing = true;
  m.shake->ShakeCamera(1.f, 5.f);
  auto* pauseImage = m.pauseButton->getComponent<Image>();
  pauseImage->raycastTarget = true;

  m.GameOver();
  EXPECT_TRUE(m.gameOverPanel->activeSelf());
  EXPECT_FALSE(m.distanceCount->meterIncresing);
  EXPECT_EQ(m.shake->shakeAmount, 0.f);
  EXPECT_TRUE(m.deadAudioSource->isPlaying());
  EXPECT_FALSE(pauseImage->raycastTarget);
  EXPECT_EQ(m.pauseButton->getComponent<FadeTexture>()->targetAlpha, 0.f);
  EXPECT_FALSE(s.lm->inGameOverScene);

  // 1.45 s and then 1.55 s after the death, to either side of the 1.5 s at which the game-over
  // scene begins. The panel itself is still hidden then.
  s.h.advance(1.45);
  EXPECT_FALSE(s.lm->inGameOverScene);
  s.h.advance(0.1);
  EXPECT_TRUE(s.lm->inGameOverScene);
  EXPECT_FALSE(m.continueTimer);
  EXPECT_EQ(m.gameOverPanel->getComponent<Animator>()->currentState(), "Hidden");

  // Now 2.05 s after the death: the timer is about 0.05 s old, within the 0.1 s allowed around 10.
  s.h.advance(0.5);
  EXPECT_TRUE(m.continueTimer);
  EXPECT_NEAR(m.continueTimeLeft(), 10.f, 0.1f);
  EXPECT_EQ(m.gameOverPanel->getComponent<Animator>()->currentState(), "Shown");
  EXPECT_EQ(m.gameOverPanel->getComponent<FadeTexture>()->targetAlpha, 1.f);
  EXPECT_TRUE(m.scoreMusicAudioSource->isPlaying());
  EXPECT_TRUE(m.menuWooshAudioSource->isPlaying());
  EXPECT_TRUE(m.continueButton->gameObject().activeSelf());
  EXPECT_TRUE(m.continueButton->interactable) << "two eggs are granted at first play";
  EXPECT_TRUE(pauseImage->raycastTarget);
  EXPECT_FALSE(m.newBestEffects->activeSelf());
  EXPECT_FALSE(m.newBestAudioSource->isPlaying());
}

TEST(GameOverMenu, LabelCountsDownWholeSecondsThenTimesOutLeavingOnlyReset) {
  GameOverScene s;
  auto& m = *s.menu;
  m.GameOver();
  // Stops short of the two seconds and then goes frame by frame, so the clock read next is within
  // a frame of the timer's start.
  s.h.advance(1.9);
  while (!m.continueTimer) s.h.frames(1);
  const double in = s.h.run->clock();
  // The label is the time left rounded to the nearest second: 0.2 s in leaves 9.8 and shows 10,
  // 0.6 s in leaves 9.4 and shows 9. So 0 appears at 9.6 s while the button still works.
  struct Sample {
    double after;  // seconds since the timer started
    const char* label;
  } samples[] = {{0.2, "10"}, {0.6, "9"}, {5.3, "5"}, {9.4, "1"}, {9.6, "0"}};
  for (auto sample : samples) {
    s.h.advance(in + sample.after - s.h.run->clock());
    EXPECT_EQ(m.countdownText->text, sample.label) << sample.after << " s in";
    EXPECT_TRUE(m.continueSprite->activeSelf());
    EXPECT_FALSE(m.timeOutSprite->activeSelf());
    EXPECT_TRUE(m.continueButton->interactable);
  }
  s.h.advance(in + 10.1 - s.h.run->clock());
  EXPECT_FALSE(m.continueTimer);
  EXPECT_EQ(m.countdownText->text, "");
  EXPECT_FALSE(m.continueSprite->activeSelf());
  EXPECT_TRUE(m.timeOutSprite->activeSelf());
  EXPECT_FALSE(m.continueButton->interactable);

  // Once by name and once through the button: after the time-out neither may spend an egg or start
  // a flow.
  m.ContinueGame();
  s.click(kContinue);
  s.h.frames(2);
  EXPECT_EQ(s.eggs->eggs(), 2);
  EXPECT_EQ(s.flowsRunning(), 0u);
  EXPECT_TRUE(m.gameOverPanel->activeSelf());

  EXPECT_TRUE(s.click(kReset));
  EXPECT_EQ(s.flowsRunning(), 1u);
  s.h.advance(0.6);
  EXPECT_FALSE(m.gameOverPanel->activeSelf());
  s.h.advance(5.5);
  EXPECT_FALSE(s.lm->inGameOverScene);
  EXPECT_EQ(s.eggs->eggs(), 2) << "a reset spends no egg";
}

// Without a mouse: Space pressed on through the death and the panel's arrival stays the egg's
// tap; once the panel shows, Space is its reset.
TEST(GameOverMenu, SpaceResetsOnlyOnceThePanelShows) {
  GameOverScene s;
  // A reference to the engine's own input, so what the dispatch does to the press can be read back
  // here.
  InputState& in = s.h.engine().input;
  s.h.advance(2.0);  // the menu's opening moves have put the panel away
  s.lm->GameReady();
  s.lm->GameStart();
  s.h.frames(1);
  s.h.one<CharController>().GameOver();
  s.h.frames(1);  // a death comes within a frame, whose late hooks put the panel in its hidden pose
  // The clock limit ends the loop if the panel never comes.
  while (s.menu->gameOverPanel->getComponent<Animator>()->currentState() != "Shown" && s.h.run->clock() < 8.0) {
    // A button that takes the key clears the flag; if it is still set after the dispatch, the
    // press remains the egg's tap. It is lowered by hand before the frame runs.
    in.tap.pressedThisFrame = true;
    dispatchUiInput(s.h.engine().scene, in);
    ASSERT_TRUE(in.tap.pressedThisFrame) << "pressed a button at " << s.h.run->clock() << " s";
    in.tap.pressedThisFrame = false;
    s.h.frames(1);
  }
  EXPECT_EQ(s.flowsRunning(), 0u);
  s.h.advance(0.6);
  in.tap.pressedThisFrame = true;
  dispatchUiInput(s.h.engine().scene, in);
  EXPECT_FALSE(in.tap.pressedThisFrame);
  EXPECT_EQ(s.flowsRunning(), 1u);
  s.h.advance(6.0);
  EXPECT_FALSE(s.lm->inGameOverScene);
  EXPECT_EQ(s.eggs->eggs(), 2) << "Space never spends an egg";
}

// The panel takes half a second to leave and the button stays live meanwhile; a second tap,
// on either button, must neither spend a second egg nor start a second flow.
TEST(GameOverMenu, OneWayOutPerAppearanceOfThePanel) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    // The first press alone decides: from two eggs, a continue leaves 1 and a reset leaves 2,
    // whatever follows.
    int eggsLeft;
  } cases[] = {{"continue twice", kContinue, kContinue, 1},
               {"reset twice", kReset, kReset, 2},
               {"continue then reset", kContinue, kReset, 1},
               {"reset then continue", kReset, kContinue, 2}};
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    GameOverScene s;
    s.dieAndWaitForPanel();
    const int before = s.lm->totalTowersSpawned;
    EXPECT_TRUE(s.click(c.first));
    s.h.frames(1);
    s.click(c.second);  // may miss once the panel has started to move
    s.h.frames(1);
    s.menu->ContinueGame();  // and by name, past the hit test
    s.menu->ResetGame();
    EXPECT_EQ(s.flowsRunning(), 1u);
    s.h.advance(6.0);
    EXPECT_EQ(s.eggs->eggs(), c.eggsLeft);
    EXPECT_FALSE(s.lm->inGameOverScene);
    EXPECT_FALSE(s.menu->gameOverPanel->activeSelf());
    // Compared as a string, since comparing two char pointers would compare addresses. A reset
    // builds a new tower and counts from 12 again.
    if (std::string(c.first) == kReset) {
      EXPECT_EQ(s.pieces(), 12);
      EXPECT_EQ(s.lm->totalTowersSpawned, 12);
    } else {
      EXPECT_EQ(s.lm->totalTowersSpawned, before) << "a continue keeps the tower";
    }
  }
}

TEST(GameOverMenu, NextGameOverAllowsAnotherContinue) {
  GameOverScene s;
  s.dieAndWaitForPanel();
  EXPECT_TRUE(s.click(kContinue));
  s.h.advance(6.0);
  ASSERT_EQ(s.eggs->eggs(), 1);
  // The timer runs on after a continue, but the panel has gone: nothing more to take.
  ASSERT_TRUE(s.menu->continueTimer);
  s.menu->ContinueGame();
  s.h.frames(1);
  EXPECT_EQ(s.eggs->eggs(), 1);

  s.dieAndWaitForPanel();
  EXPECT_TRUE(s.click(kContinue));
  s.h.frames(1);
  // From 1 to 0: the lock of the first appearance was lifted by the second death.
  EXPECT_EQ(s.eggs->eggs(), 0);
  EXPECT_EQ(s.flowsRunning(), 1u);
}

TEST(GameOverMenu, ContinueIsRefusedWithoutEggs) {
  GameOverScene s;
  // Spends both eggs granted at first play.
  s.eggs->SpendEggs();
  s.eggs->SpendEggs();
  s.dieAndWaitForPanel();
  EXPECT_FALSE(s.eggs->canContinue);
  EXPECT_FALSE(s.menu->continueButton->interactable);
  // The button and the method are tried separately, because each has to refuse without an egg.
  s.click(kContinue);
  s.menu->ContinueGame();
  s.h.frames(1);
  EXPECT_EQ(s.flowsRunning(), 0u);
  EXPECT_EQ(s.eggs->eggs(), 0);
  EXPECT_TRUE(s.menu->gameOverPanel->activeSelf());

  // An egg earned while the timer runs makes the button live from the next frame.
  s.eggs->RewardEgg();
  s.h.frames(2);
  EXPECT_TRUE(s.menu->continueButton->interactable);
  EXPECT_TRUE(s.click(kContinue));
  EXPECT_EQ(s.flowsRunning(), 1u);
  // Read with no frame in between: the egg is spent in the press itself, not later in the flow.
  EXPECT_EQ(s.eggs->eggs(), 0);
}

TEST(GameOverMenu, NewBestShowsTheCelebrationOnceForItsDuration) {
  GameOverScene s;
  auto& m = *s.menu;
  // The panel wait uses about 0.6 s of these 3 s. Two more seconds make 2.6, still showing;
  // another 0.6 makes 3.2, over.
  m.fireworksDuration = 3.f;
  GameOverMenu::newBest = true;
  s.dieAndWaitForPanel();
  EXPECT_TRUE(m.newBestEffects->activeSelf());
  EXPECT_TRUE(m.newBestAudioSource->isPlaying());
  // Showing the celebration uses up the flag, so the same record is not celebrated twice.
  EXPECT_FALSE(GameOverMenu::newBest);
  s.h.advance(2.0);
  EXPECT_TRUE(m.newBestEffects->activeSelf());
  s.h.advance(0.6);
  EXPECT_FALSE(m.newBestEffects->activeSelf());

  // A reset takes it away at once.
  GameOverMenu::newBest = true;
  s.dieAndWaitForPanel();
  ASSERT_TRUE(m.newBestEffects->activeSelf());
  EXPECT_TRUE(s.click(kReset));
  // No frame has run since the press, and only about 0.6 of the 3 s have passed, so it is the
  // reset that took it away.
  EXPECT_FALSE(m.newBestEffects->activeSelf());
}

// Two rectangles overlap when their centres are closer than half their summed sizes on both axes:
// widths of 100 and 60 need less than 80. Touching edges do not count, and a rectangle without
// area overlaps nothing.
bool overlap(const UiRect& a, const UiRect& b) {
  const vec2 d = glm::abs(a.centre - b.centre), reach = (a.size + b.size) * 0.5f;
  return a.size.x > 0.f && a.size.y > 0.f && b.size.x > 0.f && b.size.y > 0.f && d.x < reach.x && d.y < reach.y;
}

TEST(GameOverMenu, NewBestCelebrationTakesTheDeathCausesPlaceWhileItLasts) {
  GameOverScene s;
  s.menu->fireworksDuration = 3.f;
  Text* cause = s.h.scene().findByPath("Canvas/DeathCauseText")->getComponent<Text>();
  GameOverMenu::newBest = true;
  s.dieAndWaitForPanel();
  cause->show("Fell off the tower");
  s.h.frames(1);
  ASSERT_TRUE(s.menu->newBestEffects->activeInHierarchy());
  // Only the text component is switched off, so the cause can come back later without being set
  // again.
  EXPECT_FALSE(cause->enabled()) << "the two would be drawn over each other";
  s.h.advance(3.0);
  ASSERT_FALSE(s.menu->newBestEffects->activeInHierarchy());
  EXPECT_TRUE(cause->enabled()) << "the cause comes back once the celebration ends";
}

TEST(GameOverMenu, NewBestCelebrationCoversNoButtonThroughoutItsBurst) {
  GameOverScene s;
  GameOverMenu::newBest = true;
  s.dieAndWaitForPanel();
  ASSERT_TRUE(s.menu->newBestEffects->activeInHierarchy());
  std::vector<GameObject*> shown;
  for (Transform* c : s.menu->newBestEffects->transform().children()) shown.push_back(&c->gameObject());
  int buttonsSeen = 0;
  for (int frame = 0; frame < 80; ++frame) {  // longer than one burst of the loop
    // The rectangles are measured anew after each frame, since the celebration and the panel may
    // move.
    s.h.frames(1);
    for (Button* b : s.h.scene().findAll<Button>()) {
      if (!b->isActiveAndEnabled()) continue;
      ++buttonsSeen;
      for (GameObject* g : shown)
        EXPECT_FALSE(overlap(uiRect(*g), uiRect(b->gameObject())))
            << g->name() << " covers " << b->gameObject().name() << " at frame " << frame;
    }
  }
  // Guards against an empty pass: had no button been active, the loop would have compared nothing.
  // More than 240 sightings in 80 frames means over three buttons a frame on average.
  EXPECT_GT(buttonsSeen, 80 * 3) << "the game-over buttons were on screen";
}

TEST(GameOverMenu, PanelShowsTheRunsDistanceWithTheBest) {
  struct Case {
    float storedBest;  // below 0: none stored
    bool beaten;
  };
  // No best stored, a best of 3 m that the run beats, and one of 500 m that it does not. Only the
  // last keeps its own label.
  for (const Case c : {Case{-1.f, true}, Case{3.f, true}, Case{500.f, false}}) {
    SCOPED_TRACE(c.storedBest);
    GameHarness h;
    // Written before start(), so that the game finds the best already stored.
    if (c.storedBest >= 0)
      PreferenceStore::open(h.data.file("preferences.db"))->setFloat(prefkey::PlayerBestDistance, c.storedBest);
    h.start().frames(1);
    std::string why;
    ASSERT_TRUE(uiClickObject(h.scene(), "Canvas/PlayButton", &why)) << why;
    h.advance(1.5 + 3.2);  // the countdown, then 3.2 s of the meter: 6.4 m, before an untapped egg falls
    h.one<GameOverMenu>().GameOver();
    h.advance(2.6);
    auto label = [&](const char* path) {
      return h.scene().findByPath(std::string("Canvas/GameOverPanel/Results/") + path)->getComponent<Text>()->text;
    };
    ASSERT_TRUE(h.scene().findByPath("Canvas/GameOverPanel/Results")->activeInHierarchy());
    EXPECT_EQ(label("Distance"), "6m");
    EXPECT_EQ(label("BestDistance"), c.beaten ? "6m" : "500m");
    // This test uses the bare harness, so no GameOverScene clears the static flag between cases.
    GameOverMenu::newBest = false;
  }
}

TEST(GameOverMenu, SettingsCircleStaysClearOfTheTitle) {
  GameOverScene s;
  s.dieAndWaitForPanel();
  GameObject* title = s.object("Canvas/TopPanel");
  GameObject* settings = s.object("Canvas/SettingsMenu");
  ASSERT_TRUE(title->activeInHierarchy() && settings->activeInHierarchy());
  const UiRect t = uiRect(*title), c = uiRect(*settings);
  EXPECT_GT(t.centre.y - t.size.y / 2, 0.f);
  EXPECT_LT(t.centre.y + t.size.y / 2, kCanvasSize.y);  // on screen
  // Being clear on one axis is enough. Centre distances are doubled to compare them with the
  // summed sizes instead of their halves.
  const bool apart = std::abs(t.centre.x - c.centre.x) * 2 >= t.size.x + c.size.x ||
                     std::abs(t.centre.y - c.centre.y) * 2 >= t.size.y + c.size.y;
  EXPECT_TRUE(apart) << "title at " << t.centre.x << "," << t.centre.y << ", settings at " << c.centre.x << ","
                     << c.centre.y;
}

TEST(GameOverMenu, ResetAndTitleHideWhileAnotherPanelIsOpen) {
  GameOverScene s;
  s.dieAndWaitForPanel();
  // Pointers to members let one loop raise each flag in turn. Each is lowered again before the
  // next, so every panel is shown to hide the two by itself.
  bool LevelManager::*panels[] = {&LevelManager::shopping, &LevelManager::viewingCredits,
                                  &LevelManager::viewingHowToPlay};
  for (auto p : panels) {
    s.lm->*p = true;
    s.h.frames(1);
    EXPECT_FALSE(s.menu->resetButton->activeSelf());
    EXPECT_FALSE(s.menu->gameOverLogo->activeSelf());
    s.lm->*p = false;
    s.h.frames(1);
    EXPECT_TRUE(s.menu->resetButton->activeSelf());
    EXPECT_TRUE(s.menu->gameOverLogo->activeSelf());
  }
}

TEST(GameOverMenu, SoundSwitchesSetTheVolumes) {
  GameOverScene s;
  auto& m = *s.menu;
  // All four combinations, so a switch that also moved the other group's volume would be noticed.
  struct Case {
    bool sfx, music;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (auto c : cases) {
    LevelManager::sfxActive = c.sfx;
    LevelManager::musicActive = c.music;
    s.h.frames(1);
    for (auto* src : {m.deadAudioSource.get(), m.newBestAudioSource.get(), m.menuWooshAudioSource.get()})
      EXPECT_EQ(src->volume(), c.sfx ? 1.f : 0.f);
    for (auto* src : {m.scoreMusicAudioSource.get(), m.startMusicAudioSource.get()})
      EXPECT_EQ(src->volume(), c.music ? 1.f : 0.f);
  }
  // The loop uses no ASSERT, so this line is reached even when a volume is wrong, and later tests
  // find the sound on.
  LevelManager::sfxActive = LevelManager::musicActive = true;
}

}  // namespace
}  // namespace egg
