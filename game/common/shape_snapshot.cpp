/*
 * Turns a collider into a plain value in world units and measures distances against that value.
 * of() fills in just the sizes its kind uses, and distanceTo() and reach() pick the same sizes by
 * kind. capsuleGap() builds on distanceTo().
 */
#include "game/common/shape_snapshot.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"

namespace egg {

ShapeSnapshot ShapeSnapshot::of(const Collider& c) {
  const Transform& t = c.transform();
  const vec3 scale = glm::abs(t.lossyScale());
  // A sphere takes the largest axis, so it stays round under uneven scale: radius 0.5 at scale (1,
  // 2, 3) becomes 1.5.
  const float wide = std::max({scale.x, scale.y, scale.z});
  ShapeSnapshot s;
  s.centre = t.transformPoint(c.center);
  s.rotation = t.rotation();
  const ShapeDesc d = c.shape();
  switch (d.kind) {
    case ShapeKind::Box:
      s.kind = Kind::Box;
      s.halfExtents = d.params * scale * 0.5f;
      break;
    case ShapeKind::Sphere:
      s.kind = Kind::Sphere;
      s.radius = d.params.x * wide;
      break;
    case ShapeKind::Capsule:
      s.kind = Kind::Capsule;
      s.radius = d.params.x * std::max(scale.x, scale.z);
      // The height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5. A height
      // below the diameter gives 0, which is a sphere.
      s.halfSegment = std::max(0.f, d.params.y * scale.y * 0.5f - s.radius);
      break;
  }
  return s;
}

ShapeSnapshot ShapeSnapshot::moved(const quat& turn, const vec3& shift) const {
  ShapeSnapshot s = *this;
  s.centre = turn * centre + shift;
  s.rotation = turn * rotation;
  return s;
}

float ShapeSnapshot::distanceTo(const vec3& p) const {
  // The conjugate undoes a unit rotation, so the tests below work in the shape's own axes.
  const vec3 local = glm::conjugate(rotation) * (p - centre);
  switch (kind) {
    case Kind::Box: {
      // Half extents of 1 and a local point (4, 5, 0) give (3, 4, 0), a distance of 5.
      const vec3 outside = glm::max(glm::abs(local) - halfExtents, vec3(0.f));
      return glm::length(outside);
    }
    case Kind::Sphere: return std::max(0.f, glm::length(local) - radius);
    case Kind::Capsule: {
      const vec3 onAxis(0.f, std::clamp(local.y, -halfSegment, halfSegment), 0.f);
      return std::max(0.f, glm::length(local - onAxis) - radius);
    }
  }
  return 0.f;
}

float ShapeSnapshot::reach() const {
  switch (kind) {
    case Kind::Box: return glm::length(halfExtents);
    case Kind::Sphere: return radius;
    case Kind::Capsule: return radius + halfSegment;
  }
  return 0.f;
}

float capsuleGap(const vec3& centre, float radius, float halfSegment, const ShapeSnapshot& s) {
  // Three points along the segment: between them the capsule bulges by less than a hundredth of
  // a unit for the egg's proportions, well inside what the bot and the report need.
  float best = s.distanceTo(centre);
  if (halfSegment > 0.f) {
    best = std::min(best, s.distanceTo(centre + vec3(0.f, halfSegment, 0.f)));
    best = std::min(best, s.distanceTo(centre - vec3(0.f, halfSegment, 0.f)));
  }
  return std::max(0.f, best - radius);
}

}  // namespace egg
