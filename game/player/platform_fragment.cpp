#include "game/player/platform_fragment.hpp"

#include "platform/core/scene.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

namespace {
constexpr float kExtraFall = 50.f;  // units per second squared on top of the body's own gravity
}  // namespace

void PlatformFragment::reflect(Reflector& r) { r.field("lifetime", lifetime); }

void PlatformFragment::onPhysicsStep() {
  if (auto* rb = getComponent<Rigidbody>()) rb->addForce(vec3(0.f, -kExtraFall * rb->mass, 0.f), ForceMode::Force);
  // Asked again every step; the earliest deadline stands, so it counts from the first.
  scene().destroy(gameObject(), lifetime);
}

}  // namespace egg
