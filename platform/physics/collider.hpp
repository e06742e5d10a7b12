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
  // shape() == d without a virtual call: the physics world asks it of every collider every step.
  bool hasShape(const ShapeDesc& d) const;

  int layer() const;
  // The Rigidbody on the same object, if there is one.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

protected:
  explicit Collider(ShapeKind kind) : kind_(kind) {}

private:
  friend class PhysicsWorld;
  physics_detail::ColliderSlot* slot_ = nullptr;
  const ShapeKind kind_;
};

class BoxCollider final : public Collider {
public:
  BoxCollider() : Collider(ShapeKind::Box) {}
  vec3 size{1.f};
  void reflect(Reflector& r) override {
    Collider::reflect(r);
    r.field("size", size);
  }
  ShapeDesc shape() const override { return {ShapeKind::Box, size}; }
};

class SphereCollider final : public Collider {
public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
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
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  float radius = 0.5f;
  float height = 2.f;
  void reflect(Reflector& r) override {
    Collider::reflect(r);
    r.field("radius", radius);
    r.field("height", height);
  }
  ShapeDesc shape() const override { return {ShapeKind::Capsule, {radius, height, 0.f}}; }
};

// Field by field: a ShapeDesc built to compare goes through the stack, which costs more here
// than the compare.
inline bool Collider::hasShape(const ShapeDesc& d) const {
  if (d.kind != kind_) return false;
  const vec3& p = d.params;
  switch (kind_) {
    case ShapeKind::Box: {
      const vec3& size = static_cast<const BoxCollider*>(this)->size;
      return p.x == size.x && p.y == size.y && p.z == size.z;
    }
    case ShapeKind::Sphere: return p.x == static_cast<const SphereCollider*>(this)->radius && p.y == 0.f && p.z == 0.f;
    case ShapeKind::Capsule: {
      const auto* c = static_cast<const CapsuleCollider*>(this);
      return p.x == c->radius && p.y == c->height && p.z == 0.f;
    }
  }
  return shape() == d;
}

}  // namespace egg
