/*
 * Sums up forces until the physics world takes them, and joins or leaves that world as the
 * component is switched on or off. Without a world in the scene's services, joining and leaving do
 * nothing.
 */
#include "platform/physics/rigidbody.hpp"

#include "platform/core/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace egg {

void Rigidbody::addForce(const vec3& force, ForceMode mode) {
  // A mass of zero or less makes Force and Impulse add nothing; with mass 2, a force of 10 adds 5.
  const float invMass = mass > 0.f ? 1.f / mass : 0.f;
  switch (mode) {
    case ForceMode::Force: pendingAcceleration_ += force * invMass; break;
    case ForceMode::Acceleration: pendingAcceleration_ += force; break;
    case ForceMode::Impulse: pendingVelocityChange_ += force * invMass; break;
    case ForceMode::VelocityChange: pendingVelocityChange_ += force; break;
  }
}

void Rigidbody::onEnable() {
  if (PhysicsWorld* w = scene().services().find<PhysicsWorld>()) w->add(*this);
}

void Rigidbody::onDisable() {
  if (PhysicsWorld* w = scene().services().find<PhysicsWorld>()) w->remove(*this);
}

void Rigidbody::onDestroy() { onDisable(); }

}  // namespace egg
