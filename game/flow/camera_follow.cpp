#include "game/flow/camera_follow.hpp"

#include <limits>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

void CameraFollow::reflect(Reflector& r) {
  r.field("target", target, FieldRule::mustGive());
  r.field("smoothFollow", smoothFollow);
  r.field("velocity", velocity);
  r.field("camXPos", camXPos);
  r.field("camYPos", camYPos);
  r.field("camZPos", camZPos);
}

// Late, so the egg and any shake of this frame have already moved.
void CameraFollow::onLateFrame() {
  if (!target) return;
  const vec3 goal = target->transform().transformPoint(vec3(camXPos, camYPos, camZPos));
  transform().setPosition(smoothDamp(transform().position(), goal, velocity, smoothFollow,
                                     std::numeric_limits<float>::infinity(), time().delta));
}

}  // namespace egg
