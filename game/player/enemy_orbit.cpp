/*
 * Moves a ghost round a vertical axis with a bob on top, and plays its sound while the activator
 * test holds. Start looks up the level manager and pause menu, and each frame asks them whether
 * the game is in play before anything moves. Out of play the frame ends early, so the position and
 * inActivatorRange keep their last values.
 */
#include "game/player/enemy_orbit.hpp"

#include <cmath>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace egg {

void EnemyOrbit::reflect(Reflector& r) {
  r.field("orbitObject", orbitObject);
  r.field("speed", speed);
  r.field("manager", manager);
  r.field("pause", pause);
  r.field("movementAmplitude", movementAmplitude);
  r.field("movementPeriod", movementPeriod);
  r.field("activatorRange", activatorRange);
  r.field("activatorLayer", activatorLayer);
  r.field("inActivatorRange", inActivatorRange);
  r.field("ghostAudioSource", ghostAudioSource);
  r.field("ghostSfx", ghostSfx);
  r.method("PlaySound", &EnemyOrbit::PlaySound);
}

// The negated test turns away NaN as well as zero and negatives.
std::string EnemyOrbit::checkScene(const SceneData&) const {
  // The bob divides the clock by the period; zero or less would send the ghost to NaN.
  if (!(movementPeriod > 0.f)) return "movementPeriod must be above 0, found " + std::to_string(movementPeriod);
  return {};
}

void EnemyOrbit::onStart() {
  manager = scene().find<LevelManager>();
  pause = scene().find<PauseMenu>();
}

void EnemyOrbit::onFrame() {
  // Set ahead of the early return, so a pause also reaches a wail that is already sounding.
  hazard::setVolume(ghostAudioSource, LevelManager::sfxActive && !hazard::paused(pause));
  if (!hazard::playing(manager, pause)) return;
  inActivatorRange = hazard::activatorTest(*this, activatorRange, activatorLayer);

  Transform& t = transform();
  const float dt = time().delta;
  if (orbitObject) t.rotateAround(orbitObject->transform().localPosition(), kUp, speed * dt);
  // Added every frame rather than set: the ghost drifts up and down round a slowly moving height.
  const double phase = time().sinceSceneLoad / movementPeriod;
  // The sine repeats every 2π periods: a movementPeriod of 0.1 gives a bob of about 0.63 s. A
  // frame shifts the height by movementAmplitude at most.
  t.setLocalPosition(t.localPosition() + kUp * (movementAmplitude * static_cast<float>(std::sin(phase))));

  if (inActivatorRange) PlaySound();
}

void EnemyOrbit::PlaySound() { hazard::playUnlessPlaying(ghostAudioSource, ghostSfx); }

}  // namespace egg
