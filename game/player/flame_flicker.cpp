/*
 * Wavers a flame's scale and colour around the rest values read at start. The late frame hook
 * turns scene time into a beat, and each result is worked out from those rest values, so changes
 * never pile up.
 */
#include "game/player/flame_flicker.hpp"

#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace egg {

void FlameFlicker::reflect(Reflector& r) {
  r.field("amount", amount);
  r.field("rate", rate);
}

void FlameFlicker::onStart() {
  restScale_ = transform().localScale();
  look_ = getComponent<MeshRenderer>();
  if (look_) restColor_ = look_->sharedMaterial()->color();
  // Where it stands sets its beat, so two fires side by side do not flicker in step.
  const vec3 at = transform().position();
  offset_ = 1.7 * at.x + 2.3 * at.y + 3.1 * at.z;
}

void FlameFlicker::prepareParked() {
  if (auto* look = getComponent<MeshRenderer>()) look->material();
}

float FlameFlicker::wave(double t) {
  // The weights 0.5, 0.3 and 0.2 add up to 1, which bounds the sum.
  return static_cast<float>(0.5 * std::sin(t * 17.0) + 0.3 * std::sin(t * 29.3 + 1.1) + 0.2 * std::sin(t * 47.9 + 2.3));
}

vec3 FlameFlicker::scaleAt(double t) const {
  const float along = 1.f + amount * wave(t);
  // An amount of 0.3 lets the length range over 0.7 to 1.3 and the width over 0.88 to 1.12.
  const float across = 1.f + 0.4f * amount * wave(t * 1.3 + 5.0);
  return restScale_ * vec3(across, along, across);
}

void FlameFlicker::onLateFrame() {
  const double t = time().sinceSceneLoad * rate + offset_;
  transform().setLocalScale(scaleAt(t));
  if (look_) {
    // Glow stays within 0.7 to 1, so the flame dims but never outshines its rest colour.
    const float glow = 0.85f + 0.15f * wave(t * 0.7 + 3.0);
    look_->material().setColor(Material::kMainColor, vec4(vec3(restColor_) * glow, restColor_.a));
  }
}

}  // namespace egg
