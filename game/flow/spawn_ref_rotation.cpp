/*
 * Spins the object whose rotation the tower pieces copy, and raises the speed at intervals while a
 * run is played. The manager's flags drive it: gamePlaying turns it, and either reset flag
 * restores the starting pose and speed.
 */
#include "game/flow/spawn_ref_rotation.hpp"

#include <cstdio>

#include "game/flow/level_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void SpawnRefRotation::reflect(Reflector& r) {
  r.field("rotationSpeed", rotationSpeed);
  r.field("manager", manager);
  r.field("startPos", startPos);
  r.field("startRot", startRot);
  r.field("gameStarted", gameStarted);
  r.method("IncreaseRotation", &SpawnRefRotation::IncreaseRotation);
}

void SpawnRefRotation::onCreate() {
  manager = scene().find<LevelManager>();
  startPos = transform().localPosition();
  startRot = transform().localRotation();
}

void SpawnRefRotation::onFrame() {
  if (!manager) return;
  if (manager->gamePlaying) {
    transform().rotate(kUp, rotationSpeed * time().delta, Space::Self);
    // gameStarted keeps this to one schedule per run. From 40, the speed becomes 41 after 2
    // seconds, 42 after 32 and 43 after 62.
    if (!gameStarted) {
      invokeRepeating("IncreaseRotation", 2.0, 30.0);
      gameStarted = true;
    }
  }
  if (manager->resettingAll || manager->resetTowerRotation) {
    transform().setLocalPosition(startPos);
    transform().setLocalRotation(startRot);
    cancelInvokes();
    gameStarted = false;
    // Repeats the header's default, so change both together.
    rotationSpeed = 40.f;
  }
}

void SpawnRefRotation::IncreaseRotation() {
  rotationSpeed += 1.f;
  char line[64];
  std::snprintf(line, sizeof line, "Tower rotation speed: %g", static_cast<double>(rotationSpeed));
  logLine(line);
}

}  // namespace egg
