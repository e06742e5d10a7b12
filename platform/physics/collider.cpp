/*
 * Adds a collider to the scene's PhysicsWorld when enabled and removes it when disabled or
 * destroyed, doing nothing where the scene has no such service.
 */
#include "platform/physics/collider.hpp"

#include "platform/core/scene.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

int Collider::layer() const { return gameObject().layer(); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponent<Rigidbody>(); }

void Collider::onEnable() {
  if (PhysicsWorld* w = scene().services().find<PhysicsWorld>()) w->add(*this);
}

void Collider::onDisable() {
  // Looked up at each call; no pointer is kept.
  if (PhysicsWorld* w = scene().services().find<PhysicsWorld>()) w->remove(*this);
}

void Collider::onDestroy() { onDisable(); }

}  // namespace egg
