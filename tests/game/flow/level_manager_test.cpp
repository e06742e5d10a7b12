// The game-flow controller on the real scene: creation, play button, volumes, the run music's
// wind-down and the preference wipe.
#include <gtest/gtest.h>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/distance_counter.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Creation alone sets all of this up: nothing is pressed, and a single frame runs between the
// start and the checks.
TEST(LevelManager, CreationFreezesTheEggPlaysMenuMusicAndAsksForSixtyFrames) {
  // Both switches are static, so their values carry over from one harness to the next. With false
  // set here, the true values expected below can only come from starting the scene.
  LevelManager::sfxActive = false;
  LevelManager::musicActive = false;  // as a previous launch may have left them
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  EXPECT_TRUE(LevelManager::sfxActive);
  EXPECT_TRUE(LevelManager::musicActive);
  EXPECT_EQ(h.engine().app.targetFrameRate, 60);
  EXPECT_TRUE(h.engine().app.screenNeverSleeps);
  // A kinematic body ignores gravity and forces, which keeps the egg in place until GameStart
  // clears the flag.
  EXPECT_TRUE(lm.player->getComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(lm.startMusicAudioSource->isPlaying());
  EXPECT_FALSE(lm.mainMusicAudioSource->isPlaying());
  EXPECT_TRUE(lm.pause && lm.distanceCount && lm.transition && lm.uIControl);
}

// No frame runs after GameReady or GameStart, so each expectation checks what the call itself did
// rather than what a later update made of it.
TEST(LevelManager, GameStartMakesTheRunPhysicalAndStartsTheMeter) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  lm.GameReady();
  EXPECT_FALSE(lm.introCamera->activeSelf());
  EXPECT_TRUE(lm.followCamera->activeSelf());
  lm.GameStart();
  EXPECT_FALSE(lm.playButton->getComponent<Image>()->raycastTarget);
  EXPECT_FALSE(lm.player->getComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(lm.gamePlaying);
  EXPECT_TRUE(lm.distanceCount->meterIncresing);
}

TEST(LevelManager, PlayButtonShowsOnlyInTheMenuWithNothingOpen) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  EXPECT_TRUE(lm.playButton->activeSelf());
  // Pointers to members let one loop raise each flag alone. The flag is lowered again and the
  // button seen to return before the next one goes up, so a failure belongs to one flag.
  bool LevelManager::*flags[] = {&LevelManager::gamePlaying, &LevelManager::shopping, &LevelManager::inGameOverScene};
  for (auto f : flags) {
    lm.*f = true;
    h.frames(1);
    EXPECT_FALSE(lm.playButton->activeSelf());
    lm.*f = false;
    h.frames(1);
    EXPECT_TRUE(lm.playButton->activeSelf());
  }
  // The paused state lives on the pause menu and not on the controller, so it cannot join the
  // table above.
  lm.pause->isPaused = true;
  h.frames(1);
  EXPECT_FALSE(lm.playButton->activeSelf());
}

// A panel's close pressed while it opens (or its open while it closes) wins: the panel ends as
// the last press left it, never shut with its flag still up (which hid the play button).
TEST(LevelManager, APanelEndsAsTheLastOpenOrCloseLeftItHoweverQuickTheyCome) {
  struct Panel {
    const char* name;
    void (LevelManager::*open)();
    void (LevelManager::*close)();
    bool LevelManager::*flag;
  } panels[] = {
      {"shop", &LevelManager::ShopOpen, &LevelManager::ShopClosed, &LevelManager::shopping},
      {"credits", &LevelManager::CreditsOpen, &LevelManager::CreditsClosed, &LevelManager::viewingCredits},
      {"how to play", &LevelManager::HowToPlayOpen, &LevelManager::HowToPlayClosed, &LevelManager::viewingHowToPlay},
  };
  for (const Panel& p : panels) {
    for (const bool endOpen : {false, true}) {
      SCOPED_TRACE(::testing::Message() << p.name << (endOpen ? ": close, then open" : ": open, then close"));
      // Each order gets its own scene, so no wait still running from the previous pair can reach
      // into this one.
      GameHarness h;
      h.start().frames(1);
      auto& lm = h.one<LevelManager>();
      GameObject* object = p.flag == &LevelManager::shopping         ? lm.shopMenuPanel.get()
                           : p.flag == &LevelManager::viewingCredits ? lm.infoMenuPanel.get()
                                                                     : lm.howToPlayPanel.get();
      ASSERT_NE(object, nullptr);
      if (endOpen) {
        (lm.*p.open)();
        // The panel is given half a second to open, so that the close below is the first of the
        // two quick calls being tested.
        h.advance(0.5);
      }
      (lm.*(endOpen ? p.close : p.open))();
      h.advance(0.1);  // within the first one's wait
      (lm.*(endOpen ? p.open : p.close))();
      // One second outlasts the waits of both calls; a late step of the first one that undid the
      // second would show by now.
      h.advance(1.0);
      EXPECT_EQ(object->activeSelf(), endOpen);
      EXPECT_EQ(lm.*p.flag, endOpen);
      // Of the three panels only the shop takes the play button away, so with credits or how to
      // play left open the button is still expected on.
      EXPECT_EQ(lm.playButton->activeSelf(), !(endOpen && p.flag == &LevelManager::shopping));
    }
  }
}

// The countdown, the run and the egg's death are one stretch for the menu: it stays away from the
// press on play until the game-over state, and a second press on play finds no button.
TEST(LevelManager, ARunIsUnderwayFromThePressOnPlayToTheGameOverState) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  EXPECT_FALSE(lm.runUnderway());
  lm.GameReady();
  EXPECT_TRUE(lm.runUnderway());
  EXPECT_FALSE(lm.playButton->getComponent<Image>()->raycastTarget) << "a second press would count down again";
  h.frames(1);
  lm.GameStart();
  h.frames(1);
  EXPECT_TRUE(lm.runUnderway());
  // The run's end is set by hand. The query must stay true here, so it cannot simply mirror
  // gamePlaying.
  lm.gamePlaying = false;  // the egg dies
  h.frames(1);
  EXPECT_TRUE(lm.runUnderway());
  EXPECT_FALSE(lm.playButton->activeSelf()) << "no menu while the egg dies";
  lm.inGameOverScene = true;
  h.frames(1);
  EXPECT_FALSE(lm.runUnderway());
  // Lowering the game-over flag must not bring the finished run back, so the query is not just the
  // opposite of this flag either.
  lm.inGameOverScene = false;  // back on the menu
  h.frames(1);
  EXPECT_FALSE(lm.runUnderway());
  EXPECT_TRUE(lm.playButton->activeSelf());
}

TEST(LevelManager, PauseAndMusicSwitchSilenceMusicButNotMenuSounds) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  // Music is heard only when its switch is on and the game is not paused, while the menu sounds
  // follow their own switch alone. The second case, for example, has both switches on and the game
  // paused: music volume 0, menu sounds 1.
  struct Case {
    bool music, sfx, paused;
    float musicVolume, uiVolume;
  } cases[] = {
      {true, true, false, 1, 1}, {true, true, true, 0, 1}, {false, true, false, 0, 1}, {true, false, false, 1, 0}};
  for (auto c : cases) {
    LevelManager::musicActive = c.music;
    LevelManager::sfxActive = c.sfx;
    lm.pause->isPaused = c.paused;
    // The volumes follow the switches on the next frame, not at the moment of assignment.
    h.frames(1);
    EXPECT_EQ(lm.startMusicAudioSource->volume(), c.musicVolume);
    EXPECT_EQ(lm.mainMusicAudioSource->volume(), c.musicVolume);
    EXPECT_EQ(lm.uIAudioSource01->volume(), c.uiVolume);
    EXPECT_TRUE(lm.startMusicAudioSource->isPlaying()) << "muted music keeps playing";
  }
  // The last case leaves music on and sounds off, so the two calls below cover both directions of
  // a flip, and each must leave the other switch alone.
  const bool music = LevelManager::musicActive, sfx = LevelManager::sfxActive;
  lm.MusicSwitch();
  lm.SfxSwitch();
  EXPECT_EQ(LevelManager::musicActive, !music);
  EXPECT_EQ(LevelManager::sfxActive, !sfx);
}

TEST(LevelManager, RunMusicWindsDownOverTwoSecondsThenStops) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  lm.GameStart();
  h.frames(2);
  ASSERT_TRUE(lm.mainMusicAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(lm.mainMusicAudioSource->pitch(), lm.startPitch);
  lm.gamePlaying = false;
  h.frames(1);  // the frame that notices the end of the run
  EXPECT_TRUE(lm.pitchBending);
  h.frames(1);
  for (int i = 0; i < 60; ++i) {
    // Pitch falls in a straight line with the bend time: 0.5 s into a 2 s bend it is 0.75 of
    // startPitch. Both sides are read after the same frame, so they describe the same moment.
    const float expected = lm.startPitch * (1.f - lm.currentBendTime / LevelManager::totalBendTime);
    EXPECT_NEAR(lm.mainMusicAudioSource->pitch(), expected, 1e-4);
    h.frames(1);
  }
  // Stops on the first frame past 2 s of scaled time.
  int frames = 0;
  // The limit of 200 frames ends the loop if the music never stops; the check on the count then
  // fails.
  while (lm.mainMusicAudioSource->isPlaying() && frames < 200) {
    h.frames(1);
    ++frames;
  }
  // About one of the two seconds has gone by, which leaves some 60 frames; 70 allows a little
  // slack.
  EXPECT_LT(frames, 70);
  EXPECT_FALSE(lm.pitchBending);
  // The bend time goes back to 0 so that the next wind-down starts from full pitch.
  EXPECT_EQ(lm.currentBendTime, 0.f);
}

TEST(LevelManager, PreferenceWipeDeletesEveryKeyOnceAndKeepsMemory) {
  GameHarness h;
  h.start().frames(1);
  auto& lm = h.one<LevelManager>();
  PreferenceStore& store = h.run->session().prefs();
  store.setInt("PlayerCurrentCoins", 40);
  store.setFloat("PlayerBestDistance", 12.5f);
  // The flag is a request: the next frame carries it out and lowers it again.
  lm.resetPreferences = true;
  h.frames(1);
  EXPECT_FALSE(store.hasKey("PlayerCurrentCoins"));
  EXPECT_FALSE(store.hasKey("PlayerBestDistance"));
  EXPECT_FALSE(lm.resetPreferences);
  // A value written after the wipe shows whether it repeats, since a second wipe in the next two
  // frames would delete it.
  store.setInt("PlayerCurrentCoins", 3);
  h.frames(2);
  EXPECT_EQ(store.getInt("PlayerCurrentCoins"), 3) << "the wipe runs once";
}

}  // namespace
}  // namespace egg
