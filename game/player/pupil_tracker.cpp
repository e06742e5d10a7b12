/*
 * Moves a pupil over a sphere round its eye so that it points towards the egg. Start measures the
 * direction and distance from the eye to its sibling pupil; each late frame aims afresh from that
 * rest pose, not from the last result, so errors do not build up.
 */
#include "game/player/pupil_tracker.hpp"

#include <algorithm>
#include <cmath>

#include "game/player/char_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"

namespace egg {

void PupilTracker::reflect(Reflector& r) {
  r.field("pupilSibling", pupilSibling);
  r.field("maxAngle", maxAngle);
}

void PupilTracker::onStart() {
  egg_ = scene().find<CharController>();
  if (Transform* parent = transform().parent())
    if (Transform* t = parent->find(pupilSibling)) pupil_ = &t->gameObject();
  if (GameObject* p = pupil_.get()) {
    const vec3 rest = p->transform().localPosition() - transform().localPosition();
    reach_ = glm::length(rest);
    // A pupil resting on the eye's centre has no direction to normalise, so forward_ keeps its
    // default.
    if (reach_ > 1e-6f) forward_ = rest / reach_;
  }
}

vec3 PupilTracker::lookDirection(const vec3& forward, const vec3& toTarget, float maxDegrees) {
  const float length = glm::length(toTarget);
  if (length < 1e-6f) return forward;
  const vec3 want = toTarget / length;
  const float limit = glm::radians(std::clamp(maxDegrees, 0.f, 180.f));
  // Rounding can push the dot product of two unit vectors just past 1, where acos would return
  // NaN.
  const float angle = std::acos(std::clamp(glm::dot(forward, want), -1.f, 1.f));
  if (angle <= limit) return want;
  // Straight behind has no one way round: roll up over the top.
  vec3 side = want - forward * glm::dot(forward, want);
  // For a forward of +Z this cross product gives +Y. For a forward along X it is zero, and the
  // next line supplies the axis instead.
  if (glm::length(side) < 1e-6f) side = glm::cross(forward, vec3(1.f, 0.f, 0.f));
  if (glm::length(side) < 1e-6f) side = glm::cross(forward, vec3(0.f, 0.f, 1.f));
  side = glm::normalize(side);
  // With a unit forward, side is a unit vector at right angles to it, so the result has length 1
  // too: at 55 degrees, about 0.574 of forward plus 0.819 of side.
  return forward * std::cos(limit) + side * std::sin(limit);
}

void PupilTracker::onLateFrame() {
  GameObject* p = pupil_.get();
  const CharController* egg = egg_.get();
  if (!p || !egg || reach_ <= 0.f) return;
  // The eye and its pupil share a parent: work in its space, where the eye sits still.
  const Transform* parent = transform().parent();
  const vec3 eggPos = egg->transform().position();
  const vec3 target = parent ? parent->inverseTransformPoint(eggPos) : eggPos;
  const vec3 centre = transform().localPosition();
  p->transform().setLocalPosition(centre + lookDirection(forward_, target - centre, maxAngle) * reach_);
}

}  // namespace egg
