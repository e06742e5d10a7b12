#include "platform/physics/collider.hpp"

#include "platform/app/engine.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

int Collider::layer() const { return gameObject().layer(); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponent<Rigidbody>(); }

void Collider::onEnable() {
  if (PhysicsWorld* w = engine().physics) w->add(*this);
}

void Collider::onDisable() {
  if (PhysicsWorld* w = engine().physics) w->remove(*this);
}

void Collider::onDestroy() { onDisable(); }

}  // namespace egg
