/*
 * Drives the egg from three hooks. The physics step casts the ground ray and applies gravity; the
 * frame hook derives the flight flags from the vertical speed, turns taps into launches and
 * dresses the model; the trigger hook answers pickups and enemies. They share isGrounded, written
 * by the step and read by the frame, and loosingCoins, raised by the flash routine and read when
 * dressing. The manager's gamePlaying gates jumping, damage and death, and GameOver clears it
 * before switching the egg off.
 */
#include "game/player/char_controller.hpp"

#include <cmath>

#include "game/common/scene_helpers.hpp"
#include "game/flow/cam_shake.hpp"
#include "game/flow/level_manager.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/player/broken_egg_mat_switch.hpp"
#include "game/player/ui_coin_spawner.hpp"
#include "game/shop/character_selection.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace egg {

namespace {
constexpr float kMoveThreshold = 0.1f;  // vertical speeds within it count as neither up nor down
constexpr int kCharacters = 13;
constexpr float kHitShakePower = 0.35f;
constexpr float kHitShakeSeconds = 0.3f;
constexpr double kDamageFlashSeconds = 0.5;
// Shorter flights are the ground ray's margin at a take-off, no landing to squash for.
constexpr float kLandingAfterSeconds = 0.15f;
const quat kNoRotation{1.f, 0.f, 0.f, 0.f};  // w first
}  // namespace

void CharController::reflect(Reflector& r) {
  r.field("rayGroundedLength", rayGroundedLength);
  r.field("isGrounded", isGrounded);
  r.field("jumpHeight", jumpHeight);
  r.field("doubleJumpHeight", doubleJumpHeight);
  r.field("gravity", gravity);
  r.field("isJumping", isJumping);
  r.field("isDoubleJumping", isDoubleJumping);
  r.field("falling", falling);
  r.field("goingUp", goingUp);
  r.field("isRunning", isRunning);
  r.field("loosingCoins", loosingCoins);
  r.field("manager", manager);
  r.field("shake", shake);
  r.field("uiCoin", uiCoin);
  r.field("endGameMenu", endGameMenu);
  r.field("rb", rb);
  r.field("anim", anim);
  r.field("normalMaterial", normalMaterial, FieldRule::atLeast(kCharacters));
  r.field("damagedMaterial", damagedMaterial, FieldRule::atLeast(kCharacters));
  r.field("crazyCharacterHat", crazyCharacterHat);
  r.field("alienCharacterAntenna", alienCharacterAntenna);
  r.field("devilCharacterHorns", devilCharacterHorns);
  r.field("robotCharacterAntenna", robotCharacterAntenna);
  r.field("mariachiCharacterHat", mariachiCharacterHat);
  r.field("swagCharacterHat", swagCharacterHat);
  r.field("clownAccessories", clownAccessories);
  r.field("swimCharacterFloater", swimCharacterFloater);
  r.field("characterModel", characterModel, FieldRule::mustGive());
  r.field("dieParticles", dieParticles);
  r.field("runParticles", runParticles);
  r.field("coinAudioSource", coinAudioSource);
  r.field("coinSfx", coinSfx);
  r.field("bigCoinAudioSource", bigCoinAudioSource);
  r.field("bigCoinSfx", bigCoinSfx);
  r.field("looseCoinAudioSource", looseCoinAudioSource);
  r.field("looseCoinSfx", looseCoinSfx);
  r.field("jumpAudioSource", jumpAudioSource);
  r.field("jumpSfx", jumpSfx);
  r.field("runAudioSource", runAudioSource);
  r.field("runSfx", runSfx);

  // Registered under these strings for calls by name, the way GameOver reaches the menu's method,
  // so the strings must stay as they are.
  r.method("Jump", &CharController::Jump);
  r.method("DoubleJump", &CharController::DoubleJump);
  r.method("GameOver", &CharController::GameOver);
}

std::string CharController::checkScene(const SceneData& data) const {
  std::string bad = unknownMaterialIn(data, "normalMaterial", normalMaterial);
  // The second list is looked at only when the first has no error, so one bad name is reported at
  // a time.
  if (bad.empty()) bad = unknownMaterialIn(data, "damagedMaterial", damagedMaterial);
  return bad;
}

void CharController::onStart() {
  rb = getComponent<Rigidbody>();
  anim = getComponent<Animator>();
  shake = scene().find<CamShake>();
  manager = scene().find<LevelManager>();
  uiCoin = scene().find<UiCoinSpawner>();
  endGameMenu = scene().find<GameOverMenu>();
}

void CharController::checkGrounded() {
  isGrounded = false;
  PhysicsWorld* world = engine().physics();
  // Without a physics world the egg counts as airborne.
  if (!world) return;
  // The ray leaves the object's origin along its own down direction, so rayGroundedLength has to
  // span the distance from origin to feet plus a margin.
  const vec3 down = -glm::normalize(transform().up());
  RaycastHit hit;
  isGrounded = world->raycast(transform().position(), down, rayGroundedLength, hit);
}

void CharController::onPhysicsStep() {
  checkGrounded();
  // The body's own gravity is off: this is the only pull, so the jump speeds reach their heights.
  if (rb) rb->addForce(vec3(0.f, -gravity * rb->mass, 0.f), ForceMode::Force);
}

void CharController::launch(float height) {
  if (rb) {
    vec3 v = rb->velocity;
    // The speed that just reaches the height under this gravity: 5.1 at 20 gives sqrt(204), about
    // 14.3, and 3 gives sqrt(120), about 11. It replaces the vertical speed instead of adding to
    // it, so a double jump gains its full height however fast the egg was falling.
    v.y = std::sqrt(2.f * height * gravity);
    rb->velocity = v;
  }
  if (jumpAudioSource) jumpAudioSource->playOneShot(jumpSfx, 1.f);
}

void CharController::Jump() { launch(jumpHeight); }

void CharController::DoubleJump() { launch(doubleJumpHeight); }

// Called every playing frame, not just on a change, which is what lets the running sound be
// started again after it ends.
void CharController::showRunning(bool on) {
  if (anim) anim->setBool("Running", on);
  isRunning = on;
  setActive(runParticles, on);
  if (!runAudioSource) return;
  if (!on)
    runAudioSource->stop();
  else if (!runAudioSource->isPlaying())
    runAudioSource->playOneShot(runSfx, 1.f);  // restarts whenever it ends while the egg runs
}

void CharController::onFrame() {
  // Exactly at a threshold a flag keeps its value.
  const float vy = rb ? rb->velocity.y : 0.f;
  if (vy < -kMoveThreshold) falling = true;
  if (vy > -kMoveThreshold) falling = false;
  if (vy > kMoveThreshold) goingUp = true;
  if (vy < kMoveThreshold) goingUp = false;

  const bool playing = manager && manager->gamePlaying;
  if (playing) {
    const bool tapped = engine().input.tap.pressedThisFrame;
    if (isGrounded) {
      // Must come before the reset below, which forgets the flight time: 0.5 s in the air fires
      // the trigger, 0.1 s does not.
      if (airborneSeconds_ > kLandingAfterSeconds && anim) anim->setTrigger("Landed");
      airborneSeconds_ = 0.f;
      falling = isJumping = isDoubleJumping = false;
      showRunning(true);
    } else {
      airborneSeconds_ += time().delta;
      if (falling && !isJumping && !isDoubleJumping && anim) anim->setTrigger("Falling");
      showRunning(false);
    }
    // The grounded branch above has cleared falling, so a tap that jumps here cannot also pass the
    // double jump test below.
    if (isGrounded && tapped) {
      Jump();
      isJumping = true;
      if (anim) anim->setTrigger("Jump");
    }
    // Only on the way down, once per airborne phase: a tap while still rising is lost.
    if (falling && !isDoubleJumping && tapped) {
      // Jumping first is not required: an egg that dropped off an edge may use this too.
      DoubleJump();
      isDoubleJumping = true;
      if (anim) anim->setTrigger("DoubleJump");
    }
  }

  const float volume = LevelManager::sfxActive ? 1.f : 0.f;
  // Done in a run or out of one, so the sound setting also applies to coins taken while no run is
  // playing.
  for (auto* src : {&coinAudioSource, &bigCoinAudioSource, &looseCoinAudioSource, &jumpAudioSource, &runAudioSource})
    if (*src) (*src)->setVolume(volume);

  // Nothing from a finished run may carry over: a leftover flight time would fire "Landed" at the
  // next start, and a leftover isDoubleJumping would block the double jump until the egg touched
  // ground.
  if (!playing) {
    airborneSeconds_ = 0.f;
    isRunning = isJumping = isDoubleJumping = falling = goingUp = false;
    if (anim) anim->setBool("Running", false);
    setActive(runParticles, false);
    if (runAudioSource) runAudioSource->stop();
  }

  dress();
}

void CharController::onTriggerEnter(Collider& other) {
  const GameObject& hit = other.gameObject();
  // Coins count outside a run too: only the damage and the death need one in play.
  if (hit.compareTag("Coin")) {
    if (coinAudioSource) coinAudioSource->playOneShot(coinSfx, 1.f);
    if (uiCoin) uiCoin->SpawnFakeCoin();
  }
  if (hit.compareTag("BigCoin")) {
    if (bigCoinAudioSource) bigCoinAudioSource->playOneShot(bigCoinSfx, 1.f);
    if (uiCoin) uiCoin->SpawnTenFakeCoin();
  }
  // GameOver clears gamePlaying, so touching a second enemy afterwards does not end the run again.
  if (hit.compareTag("Enemy") && manager && manager->gamePlaying) {
    GameOver();
    if (dieParticles) scene().instantiate(dieParticles, transform().position(), kNoRotation);
    // The egg is inactive by now and its frame hook will not run to do this, so the running
    // effects are ended here.
    setActive(runParticles, false);
    if (runAudioSource) runAudioSource->stop();
    logLine("Enemy collision");
  }
  if (hit.compareTag("BadCoin") && manager && manager->gamePlaying) {
    if (shake) shake->ShakeCamera(kHitShakePower, kHitShakeSeconds);
    startRoutine(LooseCoins());
    if (looseCoinAudioSource) looseCoinAudioSource->playOneShot(looseCoinSfx, 1.f);
  }
}

void CharController::GameOver() {
  // Cleared first, so that whatever runs from the calls below already finds the run over.
  if (manager) manager->gamePlaying = false;
  if (rb) rb->isKinematic = true;
  // From here the egg gets no hooks and its routines are gone; the continue and reset flows
  // bring it back.
  gameObject().setActive(false);
  // By name, so the egg does not depend on the menu's make-up.
  if (Component* menu = endGameMenu.getBase()) menu->callMethod("GameOver");
  if (shake) shake->ShakeCamera(kHitShakePower, kHitShakeSeconds);
  // A flash under way was dropped with the egg's routines and can no longer clear this itself;
  // left true, the egg would come back in its damaged material.
  loosingCoins = false;
}

// Every bad coin starts its own flash; the first one to end clears the flag for all.
Routine CharController::LooseCoins() {
  loosingCoins = true;
  co_await seconds(kDamageFlashSeconds);
  loosingCoins = false;
}

void CharController::dress() {
  const int k = CharacterSelection::characterSelected;
  // Character 1 wears entry 0. A number out of range or a short list leaves the material as it
  // was.
  if (k >= 1 && k <= kCharacters && characterModel) {
    const auto& set = loosingCoins ? damagedMaterial : normalMaterial;
    if (static_cast<size_t>(k) <= set.size())
      if (auto* mr = characterModel->getComponent<MeshRenderer>()) mr->setMaterial(set[k - 1]);
  }
  // Each accessory is switched on or off every frame, so changing character takes the old one off;
  // a number not listed here shows none.
  setActive(alienCharacterAntenna, k == 2);
  setActive(crazyCharacterHat, k == 4);
  setActive(robotCharacterAntenna, k == 5);
  setActive(devilCharacterHorns, k == 6);
  setActive(mariachiCharacterHat, k == 10);
  setActive(swagCharacterHat, k == 11);
  setActive(clownAccessories, k == 12);
  setActive(swimCharacterFloater, k == 13);
}

}  // namespace egg
