/*
 * Swings a leaf towards an open pose while the activator test holds, and back to its starting pose
 * afterwards. In range, the frame hook calls Open every frame; out of range, it starts a closing
 * routine for as long as doorOpened is set. Each routine moves the leaf by a single eased step, so
 * the motion comes from starting them frame after frame.
 */
#include "game/player/door.hpp"

#include "game/flow/level_manager.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

namespace {
constexpr double kCloseDelaySeconds = 1.0;
}  // namespace

void Door::reflect(Reflector& r) {
  r.field("door", door);
  r.field("doorOpenDegrees", doorOpenDegrees);
  r.field("openDoorSpeed", openDoorSpeed);
  r.field("closeDoorSpeed", closeDoorSpeed);
  r.field("activatorRange", activatorRange);
  r.field("activatorLayer", activatorLayer);
  r.field("inActivatorRange", inActivatorRange);
  r.field("doorOpened", doorOpened);
  r.field("doorAudioSource", doorAudioSource);
  r.field("doorSfx", doorSfx);
  r.field("closeDoorAudioSource", closeDoorAudioSource);
  r.field("closeDoorSfx", closeDoorSfx);
  r.method("Open", &Door::Open);
  r.method("Close", &Door::Close);
  r.method("PlaySound", &Door::PlaySound);
  r.method("PlayCloseSound", &Door::PlayCloseSound);
  r.method("OpenDoor", &Door::OpenDoor);
  r.method("CloseDoor", &Door::CloseDoor);
}

void Door::onStart() {
  // Taken before any easing, since CloseDoor brings the leaf back to this pose.
  if (door) startRot = door->transform().localRotation();
}

void Door::onFrame() {
  hazard::setVolume(doorAudioSource, LevelManager::sfxActive);
  hazard::setVolume(closeDoorAudioSource, LevelManager::sfxActive);
  inActivatorRange = hazard::activatorTest(*this, activatorRange, activatorLayer);
  if (inActivatorRange) {
    Open();
    return;
  }
  // One closing routine per frame after the egg left: each waits its second, then takes one
  // step, so the leaf eases shut over about a second.
  if (doorOpened) startRoutine(CloseDoor());
}

void Door::Open() {
  startRoutine(OpenDoor());
  PlaySound();
}

void Door::Close() { startRoutine(CloseDoor()); }

void Door::PlaySound() { hazard::playUnlessPlaying(doorAudioSource, doorSfx); }

void Door::PlayCloseSound() { hazard::playUnlessPlaying(closeDoorAudioSource, closeDoorSfx); }

void Door::easeLeaf(const quat& pose, float speed) {
  if (!door) return;
  Transform& leaf = door->transform();
  // The step is a share of the angle still left: speed 20 and a 0.02 s frame give 0.4, so the leaf
  // slows as it nears the pose.
  leaf.setLocalRotation(slerpClamped(leaf.localRotation(), pose, speed * time().delta));
}

Routine Door::OpenDoor() {
  doorOpened = true;
  // The target is an absolute local rotation about up, not an angle added to startRot.
  easeLeaf(angleAxis(doorOpenDegrees, kUp), openDoorSpeed);
  co_await nextFrame();
}

Routine Door::CloseDoor() {
  co_await seconds(kCloseDelaySeconds);
  PlayCloseSound();
  easeLeaf(startRot, closeDoorSpeed);
  // Ends the starting of new closings in onFrame; those already waiting still take their step.
  doorOpened = false;
  co_await nextFrame();
}

}  // namespace egg
