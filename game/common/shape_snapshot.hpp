#pragma once
#include "platform/core/math.hpp"

namespace egg {

class Collider;

// A collider's volume frozen in world space: where it is now, or where it will be once moved by
// a rigid motion. The death report and the bot measure the egg against it.
struct ShapeSnapshot {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Sphere;
  vec3 centre{0.f};
  quat rotation{1.f, 0.f, 0.f, 0.f};
  vec3 halfExtents{0.f};    // box
  float radius = 0.f;       // sphere and capsule
  float halfSegment = 0.f;  // capsule: half the distance between its two cap centres, along its y

  static ShapeSnapshot of(const Collider& c);
  // Turned by `turn` about the world's vertical axis through the origin, then moved by `shift`.
  ShapeSnapshot moved(const quat& turn, const vec3& shift) const;
  // Distance from p to the volume's surface; 0 inside.
  float distanceTo(const vec3& p) const;
  // The largest distance from the centre to any point of the volume.
  float reach() const;
};

// The egg's upright capsule against a volume: the gap between them, 0 when they touch.
float capsuleGap(const vec3& centre, float radius, float halfSegment, const ShapeSnapshot& s);

}  // namespace egg
