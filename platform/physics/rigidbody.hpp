#pragma once
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
}

// How addForce reads its vector: continuous (Force in mass units, Acceleration without) over the
// next step, or an instant change of velocity (Impulse in mass units, VelocityChange without).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A rigid body as the game sees it. The physics world reads and writes these values; while no
// world is attached (tests of the game flow) they are plain data.
class Rigidbody final : public Component {
public:
  float mass = 1.f;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0.f;
  vec3 velocity{0.f};
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotation = false;

  void reflect(Reflector& r) override {
    r.field("mass", mass);
    r.field("isKinematic", isKinematic);
    r.field("useGravity", useGravity);
    r.field("drag", drag);
    r.field("velocity", velocity);
    r.field("freezePositionX", freezePositionX);
    r.field("freezePositionY", freezePositionY);
    r.field("freezePositionZ", freezePositionZ);
    r.field("freezeRotation", freezeRotation);
  }

  // Takes effect in the next fixed step; continuous modes last for that one step only, so a
  // steady push is added again in every onPhysicsStep.
  void addForce(const vec3& force, ForceMode mode = ForceMode::Force);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

private:
  friend class PhysicsWorld;
  vec3 pendingAcceleration_{0.f};
  vec3 pendingVelocityChange_{0.f};
  physics_detail::BodySlot* slot_ = nullptr;
};

}  // namespace egg
