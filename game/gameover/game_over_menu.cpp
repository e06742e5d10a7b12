/*
 * Carries a run from the egg's death to one of two ways out. The plain entry points start
 * coroutines: StopGame brings the panel in over about two seconds, refills the continue countdown
 * and opens the exit latch, which Continue and Reset must each win before they act. Both ways out
 * tell the level manager first and then share leavePanel and putPanelAway. Meanwhile onFrame runs
 * the countdown and derives volumes, the continue button's state and the logo's visibility afresh
 * from shared flags, so a changed setting takes effect without anyone notifying this menu.
 */
#include "game/gameover/game_over_menu.hpp"

#include <charconv>
#include <cmath>

#include "game/common/scene_helpers.hpp"
#include "game/flow/cam_shake.hpp"
#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/distance_counter.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

namespace {
// Under the default rounding mode 9.5 shows as 10 and 8.5 as 8. For the last half second the label
// reads 0 while the continue is still open.
void showWholeSeconds(Text* label, float seconds) {
  if (label) label->showNumber(static_cast<int>(std::nearbyint(seconds)));  // halves to even
}
}  // namespace

void GameOverMenu::reflect(Reflector& r) {
  r.field("gameOverPanel", gameOverPanel, FieldRule::mustGive());
  r.field("shake", shake);
  r.field("distanceCount", distanceCount);
  r.field("goldenEgg", goldenEgg);
  r.field("continueButton", continueButton, FieldRule::mustGive());
  r.field("resetButton", resetButton, FieldRule::mustGive());
  r.field("gameOverLogo", gameOverLogo, FieldRule::mustGive());
  r.field("pauseButton", pauseButton, FieldRule::mustGive());
  r.field("uIControl", uIControl);
  r.field("newBestEffects", newBestEffects, FieldRule::mustGive());
  r.field("fireworksDuration", fireworksDuration);
  r.field("manager", manager);
  r.field("deadAudioSource", deadAudioSource, FieldRule::mustGive());
  r.field("deadSfx", deadSfx, FieldRule::mustGive());
  r.field("scoreMusicAudioSource", scoreMusicAudioSource, FieldRule::mustGive());
  r.field("startMusicAudioSource", startMusicAudioSource, FieldRule::mustGive());
  r.field("newBestAudioSource", newBestAudioSource, FieldRule::mustGive());
  r.field("newBestSfx", newBestSfx, FieldRule::mustGive());
  r.field("menuWooshAudioSource", menuWooshAudioSource, FieldRule::mustGive());
  r.field("menuWooshSfx", menuWooshSfx, FieldRule::mustGive());
  r.field("continueTimer", continueTimer);
  r.field("countdownText", countdownText, FieldRule::mustGive());
  r.field("timeOutSprite", timeOutSprite, FieldRule::mustGive());
  r.field("continueSprite", continueSprite, FieldRule::mustGive());

  r.method("GameOver", &GameOverMenu::GameOver);
  r.method("ContinueGame", &GameOverMenu::ContinueGame);
  r.method("ResetGame", &GameOverMenu::ResetGame);
  r.method("AnimateVideoAndBuyButtons", &GameOverMenu::AnimateVideoAndBuyButtons);
  r.method("StopGame", &GameOverMenu::StopGame);
  r.method("Continue", &GameOverMenu::Continue);
  r.method("Reset", &GameOverMenu::Reset);
}

// The scene lookups replace whatever these five references held before.
void GameOverMenu::onStart() {
  shake = scene().find<CamShake>();
  manager = scene().find<LevelManager>();
  distanceCount = scene().find<DistanceCounter>();
  goldenEgg = scene().find<GoldeEggCounter>();
  uIControl = scene().find<UIController>();
}

void GameOverMenu::onFrame() {
  if (continueTimer) {
    timeLeft -= time().delta;
    showWholeSeconds(countdownText.get(), timeLeft);
    setActive(continueSprite, true);
    setActive(timeOutSprite, false);
    // The test is strict, so exactly 0 still counts as open. Lowering the flag makes this block
    // run once per countdown; it stays out of the way until StopGame raises the flag again.
    if (timeLeft < 0.f) {
      if (countdownText) countdownText->text.clear();
      continueTimer = false;
      setActive(continueSprite, false);
      setActive(timeOutSprite, true);
    }
  }

  // When no other panel is open and the game-over scene is not on either, neither branch runs, and
  // the reset button and logo keep the state they had.
  if (LevelManager* lm = manager.get()) {
    const bool panelOpen = lm->shopping || lm->viewingCredits || lm->viewingHowToPlay;
    if (panelOpen) {
      setActive(resetButton, false);
      setActive(gameOverLogo, false);
    } else if (lm->inGameOverScene) {
      setActive(resetButton, true);
      setActive(gameOverLogo, true);
    }
  }

  const float sfx = LevelManager::sfxActive ? 1.f : 0.f;
  const float music = LevelManager::musicActive ? 1.f : 0.f;
  // The menu music is the game flow's too, which silences it during a pause; agree with it.
  const bool paused = manager && manager->pause && manager->pause->isPaused;
  if (deadAudioSource) deadAudioSource->setVolume(sfx);
  if (newBestAudioSource) newBestAudioSource->setVolume(sfx);
  if (menuWooshAudioSource) menuWooshAudioSource->setVolume(sfx);
  if (scoreMusicAudioSource) scoreMusicAudioSource->setVolume(music);
  if (startMusicAudioSource) startMusicAudioSource->setVolume(paused ? 0.f : music);

  // Worked out after the countdown above, so the frame in which the time runs out also locks the
  // button. Continue checks this same flag again before it acts.
  if (continueButton) continueButton->interactable = goldenEgg && goldenEgg->canContinue && continueTimer;
}

// The pause button stops taking hits at once, not just when its fade ends. StopGame gives the hits
// back about two seconds later, but leaves the button faded.
void GameOverMenu::GameOver() {
  startRoutine(StopGame());
  if (deadAudioSource) deadAudioSource->playOneShot(deadSfx, 1.f);
  setHits(pauseButton, false);
  fadeOut(pauseButton);
}

void GameOverMenu::ContinueGame() { startRoutine(Continue()); }

// Stops the countdown as well, so the label no longer counts and the next onFrame locks the
// continue button while the panel leaves.
void GameOverMenu::ResetGame() {
  startRoutine(Reset());
  continueTimer = false;
}

// The two offers appear when the golden eggs cannot pay for a continue. A scene without an egg
// counter gets them too.
void GameOverMenu::AnimateVideoAndBuyButtons() {
  if (goldenEgg && goldenEgg->canContinue) return;
  call(uIControl, "AdsButtonOn");
  call(uIControl, "ShopButtonOn");
}

Routine GameOverMenu::StopGame() {
  exitTaken_ = false;
  setActive(gameOverPanel, true);
  if (shake) shake->ShakeCamera(0.f, 0.f);
  if (distanceCount) distanceCount->meterIncresing = false;
  co_await seconds(1.5);

  call(uIControl, "PanelUp");
  call(uIControl, "SettingButtonShow");
  // From here on onFrame shows the reset button and the logo, unless the shop, the credits or the
  // how-to-play panel covers them.
  if (manager) manager->inGameOverScene = true;
  co_await seconds(0.5);

  if (scoreMusicAudioSource && !scoreMusicAudioSource->isPlaying()) scoreMusicAudioSource->play();
  if (menuWooshAudioSource && !menuWooshAudioSource->isPlaying()) menuWooshAudioSource->playOneShot(menuWooshSfx, 1.f);
  trigger(gameOverPanel, "PanelOn");
  fadeIn(gameOverPanel);
  call(uIControl, "GameOverPanelDown");
  if (continueButton) continueButton->gameObject().setActive(true);
  // Refilled for each game over: the last countdown may have left a value just below zero, which
  // would end the new one on its first frame.
  timeLeft = kContinueSeconds;
  continueTimer = true;
  // The flag is static and outlives this object, so it is cleared once used; otherwise the next
  // game over would celebrate without a new best.
  if (newBest) {
    setActive(newBestEffects, true);
    if (newBestAudioSource) newBestAudioSource->playOneShot(newBestSfx, 1.f);
    newBest = false;
  }
  setHits(pauseButton, true);
  co_await seconds(fireworksDuration);

  setActive(newBestEffects, false);
  co_await nextFrame();
}

// Gives true to the first caller after a StopGame and false to later ones. Before the first game
// over it gives false to both ways out.
bool GameOverMenu::takeExit() {
  if (exitTaken_) return false;
  exitTaken_ = true;
  return true;
}

// Swaps the score music for the menu music. The playing checks keep a track that is already
// running from being started over.
void GameOverMenu::leavePanel() {
  if (menuWooshAudioSource && !menuWooshAudioSource->isPlaying()) menuWooshAudioSource->playOneShot(menuWooshSfx, 1.f);
  if (scoreMusicAudioSource && scoreMusicAudioSource->isPlaying()) scoreMusicAudioSource->stop();
  if (startMusicAudioSource && !startMusicAudioSource->isPlaying()) startMusicAudioSource->play();
  fadeOut(gameOverPanel);
  trigger(gameOverPanel, "PanelOff");
  call(uIControl, "GameOverPanelUp");
  call(uIControl, "SettingButtonHide");
  call(uIControl, "SettingButtonClose");
}

// The half second leaves the fade and the "PanelOff" animation time to show before the object goes
// inactive. The celebration is ended here too, since the player may leave before StopGame's own
// wait for it is over.
Routine GameOverMenu::putPanelAway() {
  setActive(newBestEffects, false);
  co_await seconds(0.5);
  setActive(gameOverPanel, false);
}

// The conditions come before the latch on purpose: a refused continue must not use up the single
// exit, or the reset button would do nothing afterwards.
Routine GameOverMenu::Continue() {
  if (!goldenEgg || !goldenEgg->canContinue || !continueButton || !continueButton->interactable) co_return;
  if (!takeExit()) co_return;
  if (manager) manager->Continue();
  leavePanel();
  goldenEgg->SpendEggs();
  co_await putPanelAway();
}

// Needs nothing but the latch, so it still works once the continue countdown has run out.
Routine GameOverMenu::Reset() {
  if (!takeExit()) co_return;
  if (manager) manager->Reset();
  leavePanel();
  co_await putPanelAway();
}

}  // namespace egg
