/*
 * Sinks a tower piece while a run is played, keeps it turned like the shared rotation reference,
 * and retires it at the bottom or on a reset. onFrame moves the piece and records its height;
 * onPhysicsStep acts on that height and on the manager's reset flags. The manager's piece counters
 * are shared by all pieces, so each piece must take itself off exactly once.
 */
#include "game/flow/tower_movement.hpp"

#include "game/flow/level_manager.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void TowerMovement::reflect(Reflector& r) {
  r.field("moveSpeed", moveSpeed);
  r.field("thisPosition", thisPosition);
  r.field("manager", manager);
  r.field("rotationReference", rotationReference);
  r.field("startPos", startPos);
  r.field("startRot", startRot);
  r.field("lastPos", lastPos);
  r.method("SpawnAndDestroy", &TowerMovement::SpawnAndDestroy);
}

void TowerMovement::onEnable() {
  manager = scene().find<LevelManager>();
  rotationReference = scene().findWithTag("Rotator");
  startPos = transform().localPosition();
  startRot = transform().localRotation();
}

void TowerMovement::onFrame() {
  if (!manager || !manager->gamePlaying) return;
  // Taken before this frame's move, so the height tested in onPhysicsStep trails the real one by a
  // frame's sinking.
  thisPosition = transform().localPosition().y;
  if (rotationReference) transform().setLocalRotation(rotationReference->transform().localRotation());
  transform().translate(vec3(0.f, -1.f, 0.f) * moveSpeed * time().delta, Space::Self);
}

void TowerMovement::onPhysicsStep() {
  if (!manager) return;
  if (thisPosition <= -30.f) {
    SpawnAndDestroy();
    if (!gameObject().alive()) return;  // recycled: this piece is gone and must not count itself off again
  }
  if (manager->resettingAll) {
    transform().setLocalPosition(startPos);
    transform().setLocalRotation(startRot);
    manager->towersAmount -= 1;
    scene().destroy(gameObject());
    return;
  }
  lastPos = transform().localPosition();
  // onFrame copies the rotation only during play, so a rotation reset outside a run reaches the
  // pieces here.
  if (manager->resetTowerRotation && rotationReference)
    transform().setLocalRotation(rotationReference->transform().localRotation());
}

void TowerMovement::SpawnAndDestroy() {
  if (!manager || !gameObject().alive()) return;
  // With 12 pieces counted, this one leaves and the count drops to 11 before SpawnTower is called.
  // With 11 or fewer it stays, and the next physics step asks again.
  if (manager->towersAmount > 11) {
    manager->towersAmount -= 1;
    manager->totalTowersSpawned += 1;
    manager->SpawnTower();
    scene().destroy(gameObject());
  }
}

}  // namespace egg
