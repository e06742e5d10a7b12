#pragma once
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

class Animator;
class CamShake;
class GameOverMenu;
class LevelManager;
class Rigidbody;
class UiCoinSpawner;

// The egg: stands or not, falls under its own gravity, turns taps into jumps, and wears the
// selected character. It never touches the horizontal velocity; the tower turns under it.
class CharController final : public Component {
public:
  float rayGroundedLength = 1.1f;
  bool isGrounded = false;
  float jumpHeight = 5.1f;
  float doubleJumpHeight = 3.f;
  float gravity = 20.f;
  bool isJumping = false;
  bool isDoubleJumping = false;
  bool falling = false;
  bool goingUp = false;
  bool isRunning = false;
  bool loosingCoins = false;
  Ref<LevelManager> manager;
  Ref<CamShake> shake;
  Ref<UiCoinSpawner> uiCoin;
  Ref<GameOverMenu> endGameMenu;
  Ref<Rigidbody> rb;
  Ref<Animator> anim;
  std::vector<std::string> normalMaterial;   // material names, index = character number - 1
  std::vector<std::string> damagedMaterial;  // same indexing
  ObjectRef crazyCharacterHat;
  ObjectRef alienCharacterAntenna;
  ObjectRef devilCharacterHorns;
  ObjectRef robotCharacterAntenna;
  ObjectRef mariachiCharacterHat;
  ObjectRef swagCharacterHat;
  ObjectRef clownAccessories;
  ObjectRef swimCharacterFloater;
  ObjectRef characterModel;
  TemplateRef dieParticles;
  ObjectRef runParticles;
  Ref<AudioSource> coinAudioSource;
  ClipRef coinSfx;
  Ref<AudioSource> bigCoinAudioSource;
  ClipRef bigCoinSfx;
  Ref<AudioSource> looseCoinAudioSource;
  ClipRef looseCoinSfx;
  Ref<AudioSource> jumpAudioSource;
  ClipRef jumpSfx;
  Ref<AudioSource> runAudioSource;
  ClipRef runSfx;

  void reflect(Reflector& r) override;
  std::string checkScene(const SceneData& data) const override;
  void onStart() override;
  void onPhysicsStep() override;
  void onFrame() override;

  void Jump();
  void DoubleJump();

  // The egg's side of a contact: sounds and flying coins for pickups, the damage flash for a bad
  // coin, the end of the run for anything tagged "Enemy". The pickups count their own value.
  void onTriggerEnter(Collider& other) override;
  // Ends the run: the egg goes away and the game-over menu takes over.
  void GameOver();

private:
  Routine LooseCoins();
  void checkGrounded();
  void launch(float height);
  void showRunning(bool on);
  void dress();

  float airborneSeconds_ = 0.f;  // since the ground ray last hit, in a run
};

}  // namespace egg
