#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

class CamShake;
class CharController;
class LevelManager;
class UIController;

// Freezes a run and brings it back after a three-two-one-go countdown, runs the same countdown
// at the start of a run, and shows the quit confirmation over the pause panel. The only changer
// of the time scale; every wait here counts real seconds, since scaled time stands still.
class PauseMenu final : public Component {
public:
  bool isPaused = false;  // read by the game flow and the enemies
  ObjectRef pauseMenuPanel;
  ObjectRef quitPopUpPanel;
  Ref<CharController> player;
  Ref<CamShake> shake;
  Ref<LevelManager> manager;
  Ref<UIController> uIControl;
  ObjectRef number3;
  ObjectRef number2;
  ObjectRef number1;
  ObjectRef go;
  float secondsBettweenNumbers = 0.5f;
  ObjectRef pauseButton;
  Ref<AudioSource> countdownAudioSource;
  ClipRef countdownSfx;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

  void Pause();
  void Unpause();
  void Resume();
  void QuitPopUp();
  void QuitPopUpClose();
  void StartCountdown();
  Routine PauseGame();
  Routine UnpauseGame();
  Routine Countdown();
  Routine QuitGamePopUp();
  Routine QuitGamePopUpClose();

private:
  void tick();
  // Three, two, one, go: the same after a pause and at the start of a run, but for what
  // happens at "go".
  Routine threeTwoOneGo(void (PauseMenu::*atGo)());
  void goAfterPause();
  void goAtRunStart();
};

}  // namespace egg
