#pragma once
// Bullet as the physics world's own files see it: the library itself, conversions, shapes and
// poses. Private to platform/physics/: the engine's public headers never include it.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wextra"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/collider.hpp"

namespace egg::physics_detail {

// Filter groups. Triggers never enter the solver's pair cache: they are found by probing from
// the bodies after each step, so static pieces and their coins cost nothing against each other.
enum : int {
  kStatic = 1 << 0,
  kKinematic = 1 << 1,
  kDynamic = 1 << 2,
  kTrigger = 1 << 3,
  kProbe = 1 << 4,
  kQuery = 1 << 5,
};
inline constexpr int kSolid = kStatic | kKinematic | kDynamic;
inline constexpr float kMinExtent = 1e-3f;

inline btVector3 bt(const vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const quat& q) { return {q.x, q.y, q.z, q.w}; }
inline vec3 gv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline quat gq(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }

// A shape's dimensions at a world scale, as ColliderSlot::dims holds them.
inline vec3 scaledDims(const ShapeDesc& d, vec3 s) {
  s = glm::abs(s);
  switch (d.kind) {
    case ShapeKind::Box: return glm::max(glm::abs(d.params) * 0.5f * s, vec3(kMinExtent));
    case ShapeKind::Sphere: return {std::max(std::fabs(d.params.x) * std::max({s.x, s.y, s.z}), kMinExtent), 0.f, 0.f};
    case ShapeKind::Capsule: {
      float r = std::max(std::fabs(d.params.x) * std::max(s.x, s.z), kMinExtent);
      float half = std::max(0.f, std::fabs(d.params.y) * s.y * 0.5f - r);
      return {r, half, 0.f};
    }
  }
  return vec3(kMinExtent);
}

inline std::unique_ptr<btCollisionShape> makeShape(ShapeKind kind, const vec3& dims) {
  switch (kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(bt(dims));
      // The margin sits inside the extents; a thin plate needs a thinner one.
      float m = std::min(box->getMargin(), 0.5f * std::min({dims.x, dims.y, dims.z}));
      box->setMargin(m);
      return box;
    }
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(dims.x);
    case ShapeKind::Capsule: return std::make_unique<btCapsuleShape>(dims.x, 2.f * dims.y);
  }
  return std::make_unique<btSphereShape>(kMinExtent);
}

inline bool containsPoint(ShapeKind kind, const vec3& d, const btTransform& world, const btVector3& p) {
  btVector3 l = world.invXform(p);
  switch (kind) {
    case ShapeKind::Box: return std::fabs(l.x()) <= d.x && std::fabs(l.y()) <= d.y && std::fabs(l.z()) <= d.z;
    case ShapeKind::Sphere: return l.length2() <= d.x * d.x;
    case ShapeKind::Capsule: {
      btVector3 axis(0, std::clamp<float>(l.y(), -d.y, d.y), 0);
      return (l - axis).length2() <= d.x * d.x;
    }
  }
  return false;
}

inline btTransform standalonePose(const Collider& c) {
  const Transform& t = c.transform();
  vec3 o = vec3(t.worldMatrix() * vec4(c.center, 1.f));
  return btTransform(bt(t.rotation()), bt(o));
}

inline btTransform bodyPose(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

}  // namespace egg::physics_detail
