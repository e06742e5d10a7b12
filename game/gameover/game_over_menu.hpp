#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

class CamShake;
class DistanceCounter;
class GoldeEggCounter;
class LevelManager;
class UIController;

// The game-over panel: it stops the run's counters when the egg dies, brings the panel in with
// its music and the new-best celebration, and offers a continue (one golden egg, while a
// ten-second timer runs) or a reset. The flows themselves belong to the game flow.
class GameOverMenu final : public Component {
public:
  static constexpr float kContinueSeconds = 10.f;

  ObjectRef gameOverPanel;
  Ref<CamShake> shake;
  Ref<DistanceCounter> distanceCount;
  Ref<GoldeEggCounter> goldenEgg;
  Ref<Button> continueButton;
  ObjectRef resetButton;
  ObjectRef gameOverLogo;
  ObjectRef pauseButton;
  Ref<UIController> uIControl;
  static inline bool newBest = false;
  ObjectRef newBestEffects;
  float fireworksDuration = 10.f;
  Ref<LevelManager> manager;
  Ref<AudioSource> deadAudioSource;
  ClipRef deadSfx;
  Ref<AudioSource> scoreMusicAudioSource;
  Ref<AudioSource> startMusicAudioSource;
  Ref<AudioSource> newBestAudioSource;
  ClipRef newBestSfx;
  Ref<AudioSource> menuWooshAudioSource;
  ClipRef menuWooshSfx;
  bool continueTimer = false;
  Ref<Text> countdownText;
  ObjectRef timeOutSprite;
  ObjectRef continueSprite;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void GameOver();
  void ContinueGame();
  void ResetGame();
  void AnimateVideoAndBuyButtons();
  Routine StopGame();
  Routine Continue();
  Routine Reset();

  float continueTimeLeft() const { return timeLeft; }

private:
  // Both ways out start with the same check of the latch; the one that passes closes it.
  bool takeExit();
  void leavePanel();
  // The end of both ways out, once the panel's leaving has begun.
  Routine putPanelAway();

  float timeLeft = kContinueSeconds;
  // One way out per appearance of the panel: the panel takes half a second to leave and the
  // button stays interactable meanwhile, so a second tap would run a second flow (and spend a
  // second egg). Closed until the first game over; the next game over opens it again.
  bool exitTaken_ = true;
};

}  // namespace egg
