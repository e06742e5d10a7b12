#pragma once
#include "platform/core/component.hpp"

namespace egg {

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
};

}  // namespace egg
