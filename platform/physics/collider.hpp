#pragma once
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderSlot;
}

enum class ShapeKind { Box, Sphere, Capsule };

// A shape in its object's own units: box (size), sphere (radius, 0, 0) or capsule along y
// (radius, height, 0), the height counting both caps.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  vec3 params{1.f};
  bool operator==(const ShapeDesc&) const = default;
};

// A volume on a scene object. On an object with a Rigidbody it is part of that body; otherwise it
// is static and follows its transform (scale included). A trigger reports overlaps instead of
// pushing; isTrigger may be switched at any time. The object's layer is the collider's layer.
class Collider : public Component {
public:
  bool isTrigger = false;
  vec3 center{0.f};

  void reflect(Reflector& r) override {
    r.field("isTrigger", isTrigger);
    r.field("center", center);
  }
  virtual ShapeDesc shape() const = 0;

  int layer() const;
  // The Rigidbody on the same object, if there is one.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

private:
  friend class PhysicsWorld;
  physics_detail::ColliderSlot* slot_ = nullptr;
};

class BoxCollider final : public Collider {
public:
  vec3 size{1.f};
  void reflect(Reflector& r) override {
    Collider::reflect(r);
    r.field("size", size);
  }
  ShapeDesc shape() const override { return {ShapeKind::Box, size}; }
};

class SphereCollider final : public Collider {
public:
  float radius = 0.5f;
  void reflect(Reflector& r) override {
    Collider::reflect(r);
    r.field("radius", radius);
  }
  ShapeDesc shape() const override { return {ShapeKind::Sphere, {radius, 0.f, 0.f}}; }
};

// Upright capsule (along the object's y axis).
class CapsuleCollider final : public Collider {
public:
  float radius = 0.5f;
  float height = 2.f;
  void reflect(Reflector& r) override {
    Collider::reflect(r);
    r.field("radius", radius);
    r.field("height", height);
  }
  ShapeDesc shape() const override { return {ShapeKind::Capsule, {radius, height, 0.f}}; }
};

}  // namespace egg
