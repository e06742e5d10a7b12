/*
 * Starts the camera at a marker's local pose, then each frame turns it round the orbit object
 * while it climbs or sinks. Two flags hold the direction and the height limits flip them; between
 * the limits with both flags false, the camera stands still.
 */
#include "game/flow/camera_showtime.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

void CameraShowtime::reflect(Reflector& r) {
  r.field("introCamStartPosition", introCamStartPosition, FieldRule::mustGive());
  r.field("orbitObject", orbitObject, FieldRule::mustGive());
  r.field("rotateSpeed", rotateSpeed);
  r.field("moveSpeed", moveSpeed);
  r.field("orbitDown", orbitDown);
  r.field("orbitUp", orbitUp);
}

void CameraShowtime::onCreate() {
  if (!introCamStartPosition) return;
  transform().setLocalPosition(introCamStartPosition->transform().localPosition());
  transform().setLocalRotation(introCamStartPosition->transform().localRotation());
}

// The orbit centre is the marker's local position, which is its world position only for a root
// marker; the scene places it so.
void CameraShowtime::orbit(float dt) {
  if (orbitObject) transform().rotateAround(orbitObject->transform().localPosition(), kUp, rotateSpeed * dt);
}

void CameraShowtime::onFrame() {
  // The height is read before this frame's move, so the camera can pass a limit by one step before
  // it turns back on the next frame.
  const float height = transform().localPosition().y;
  if (height >= kTopHeight) {
    orbitDown = true;
    orbitUp = false;
  }
  if (height <= kBottomHeight) {
    orbitDown = false;
    orbitUp = true;
  }
  const float dt = time().delta;
  if (orbitDown) {
    orbit(dt);
    transform().translate(vec3(0.f, -moveSpeed * dt, 0.f), Space::World);
  }
  if (orbitUp) {
    orbit(dt);
    transform().translate(vec3(0.f, moveSpeed * dt, 0.f), Space::World);
  }
}

}  // namespace egg
