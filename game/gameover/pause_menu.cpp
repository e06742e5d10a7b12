/*
 * Stops and restarts play through the engine's time scale, and runs the countdown that leads into
 * play. PauseGame freezes time and disables the player; UnpauseGame counts down and reaches Resume
 * through goAfterPause. The start of a run uses the same threeTwoOneGo sequence but ends in
 * goAtRunStart, which hands over to the level manager. The quit question takes the pause panel's
 * place while time stays frozen, and closing it runs PauseGame again to bring the panel back.
 */
#include "game/gameover/pause_menu.hpp"

#include "game/common/scene_helpers.hpp"
#include "game/flow/cam_shake.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/char_controller.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void PauseMenu::reflect(Reflector& r) {
  r.field("isPaused", isPaused);
  r.field("pauseMenuPanel", pauseMenuPanel, FieldRule::mustGive());
  r.field("quitPopUpPanel", quitPopUpPanel, FieldRule::mustGive());
  r.field("player", player);
  r.field("shake", shake);
  r.field("manager", manager);
  r.field("uIControl", uIControl);
  r.field("number3", number3, FieldRule::mustGive());
  r.field("number2", number2, FieldRule::mustGive());
  r.field("number1", number1, FieldRule::mustGive());
  r.field("go", go, FieldRule::mustGive());
  r.field("secondsBettweenNumbers", secondsBettweenNumbers);
  r.field("pauseButton", pauseButton, FieldRule::mustGive());
  r.field("countdownAudioSource", countdownAudioSource, FieldRule::mustGive());
  r.field("countdownSfx", countdownSfx, FieldRule::mustGive());

  r.method("Pause", &PauseMenu::Pause);
  r.method("Unpause", &PauseMenu::Unpause);
  r.method("Resume", &PauseMenu::Resume);
  r.method("QuitPopUp", &PauseMenu::QuitPopUp);
  r.method("QuitPopUpClose", &PauseMenu::QuitPopUpClose);
  r.method("StartCountdown", &PauseMenu::StartCountdown);
  r.method("PauseGame", &PauseMenu::PauseGame);
  r.method("UnpauseGame", &PauseMenu::UnpauseGame);
  r.method("Countdown", &PauseMenu::Countdown);
  r.method("QuitGamePopUp", &PauseMenu::QuitGamePopUp);
  r.method("QuitGamePopUpClose", &PauseMenu::QuitGamePopUpClose);
}

void PauseMenu::onCreate() {
  player = scene().find<CharController>();
  shake = scene().find<CamShake>();
  manager = scene().find<LevelManager>();
  uIControl = scene().find<UIController>();
}

void PauseMenu::onFrame() {
  if (countdownAudioSource) countdownAudioSource->setVolume(LevelManager::sfxActive ? 1.f : 0.f);
}

// Outside a run nothing could resume the game (Resume is refused there), so a pause then would
// freeze it for good: the pause button takes hits again while the game-over panel is up.
void PauseMenu::Pause() {
  if (!manager || !manager->gamePlaying) return;
  startRoutine(PauseGame());
}

void PauseMenu::Unpause() { startRoutine(UnpauseGame()); }

// Undoes the flag, the time scale and the disabled player together. The scale goes to a fixed 1,
// not to a remembered earlier value. The panel is left to goAfterPause.
void PauseMenu::Resume() {
  if (!manager || !manager->gamePlaying) return;
  isPaused = false;
  engine().time.timeScale = 1.f;
  if (player) player->setEnabled(true);
}

void PauseMenu::QuitPopUp() { startRoutine(QuitGamePopUp()); }
void PauseMenu::QuitPopUpClose() { startRoutine(QuitGamePopUpClose()); }

void PauseMenu::StartCountdown() {
  startRoutine(Countdown());
  call(uIControl, "SettingButtonHide");
  call(uIControl, "SettingButtonClose");
}

void PauseMenu::tick() {
  if (countdownAudioSource) countdownAudioSource->playOneShot(countdownSfx, 1.f);
}

// Time freezes before the wait, but isPaused rises only after it, a tenth of a second later. Code
// that needs the moment of the freeze itself has to look at the time scale.
Routine PauseMenu::PauseGame() {
  setActive(pauseMenuPanel, true);
  // A pause right after a countdown would leave its go sign over the panel while it fades.
  setActive(go, false);
  if (shake) shake->ShakeCamera(0.f, 0.f);
  engine().time.timeScale = 0.f;
  if (player) player->setEnabled(false);
  co_await realSeconds(0.1);

  isPaused = true;
  trigger(pauseMenuPanel, "PanelOn");
  fadeIn(pauseMenuPanel);
  call(uIControl, "PanelUp");
}

// The panel leaves at once, yet the game stays frozen through the numbers: at the default half
// second each, play resumes 1.5 seconds after this starts.
Routine PauseMenu::UnpauseGame() {
  trigger(pauseMenuPanel, "PanelOff");
  fadeOut(pauseMenuPanel);
  call(uIControl, "PanelDown");
  co_await threeTwoOneGo(&PauseMenu::goAfterPause);
}

// The menu music must end before the numbers begin, so that the ticks are not played over it.
Routine PauseMenu::Countdown() {
  if (manager && manager->startMusicAudioSource && manager->startMusicAudioSource->isPlaying())
    manager->startMusicAudioSource->stop();
  co_await threeTwoOneGo(&PauseMenu::goAtRunStart);
}

void PauseMenu::goAfterPause() {
  Resume();
  setActive(pauseMenuPanel, false);
}

// Makes the pause button usable again at the moment the run starts, after GameOverMenu has faded
// it out at the end of the last one.
void PauseMenu::goAtRunStart() {
  setHits(pauseButton, true);
  fadeIn(pauseButton);
  if (manager) manager->GameStart();
}

// With the default 0.5 seconds, ticks sound at 0, 0.5, 1.0 and 1.5. The callback runs with the
// last of them, so play is already under way while the go sign stands until 2.0, fades, and is put
// away at 3.0.
Routine PauseMenu::threeTwoOneGo(void (PauseMenu::*atGo)()) {
  const double s = secondsBettweenNumbers;
  tick();
  setActive(number3, true);
  co_await realSeconds(s);

  setActive(number3, false);
  setActive(number2, true);
  tick();
  co_await realSeconds(s);

  setActive(number2, false);
  setActive(number1, true);
  tick();
  co_await realSeconds(s);

  setActive(number1, false);
  tick();
  setActive(go, true);
  (this->*atGo)();
  co_await realSeconds(s);

  fadeOut(go);
  co_await realSeconds(1.0);

  // Put away at full target opacity, ready for the next countdown.
  setActive(go, false);
  fadeIn(go);
  co_await nextFrame();
}

Routine PauseMenu::QuitGamePopUp() {
  setActive(quitPopUpPanel, true);
  co_await realSeconds(0.1);

  call(uIControl, "ExitGamePanelActivate");
  trigger(pauseMenuPanel, "PanelOff");
  fadeOut(pauseMenuPanel);
  call(uIControl, "PanelDown");
  // Repeats what PauseGame does, so the question holds time still even when it was not opened from
  // a pause.
  engine().time.timeScale = 0.f;
  co_await nextFrame();
}

// PauseGame is started as a routine of its own, not awaited, so the two waits overlap: the pause
// panel comes in after 0.1 seconds, while the question's object stays active until 0.25 to finish
// leaving.
Routine PauseMenu::QuitGamePopUpClose() {
  call(uIControl, "ExitGamePanelDeactivate");
  startRoutine(PauseGame());
  co_await realSeconds(0.25);

  setActive(quitPopUpPanel, false);
  co_await nextFrame();
}

}  // namespace egg
