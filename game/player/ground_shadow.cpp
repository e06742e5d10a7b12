/*
 * Casts one ray straight down per physics step and turns the hit into the blob's position, tilt,
 * size and strength. A shadow given in the scene wins over the one looked up on creation; with
 * neither, the step does nothing.
 */
#include "game/player/ground_shadow.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/physics/physics_world.hpp"

namespace egg {

void GroundShadow::reflect(Reflector& r) {
  r.field("shadow", shadow);
  r.field("radius", radius);
  r.field("standHeight", standHeight);
  r.field("reach", reach);
  r.field("lift", lift);
}

void GroundShadow::onCreate() {
  if (!shadow) shadow = getComponent<BlobShadow>();
}

void GroundShadow::onPhysicsStep() {
  if (!shadow) return;
  PhysicsWorld* world = engine().physics();
  RaycastHit hit;
  // The ray starts inside the object's own collider, which the cast skips.
  if (!world || !world->raycast(transform().position(), -kUp, reach, hit)) {
    shadow->hide();
    return;
  }
  // With the defaults, a hit at 4.35 gives (4.35 - 0.7) / 7.3 = 0.5, so the radius is scaled by
  // 0.725 and the strength is 0.5. The 1e-3 floor keeps the divisor positive when reach does not
  // exceed standHeight.
  const float rise = std::clamp((hit.distance - standHeight) / std::max(reach - standHeight, 1e-3f), 0.f, 1.f);
  shadow->place(hit.point + hit.normal * lift, hit.normal, radius * (1.f - 0.55f * rise), 1.f - rise);
}

}  // namespace egg
