#pragma once
#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"

namespace egg {

// An axis-aligned box; visibility and the drawing code's culling both work on these.
struct Bounds {
  vec3 min{0.f};
  vec3 max{0.f};

  static Bounds around(const vec3& centre, const vec3& halfExtents) {
    return {centre - halfExtents, centre + halfExtents};
  }
  vec3 centre() const { return (min + max) * 0.5f; }
  vec3 extents() const { return (max - min) * 0.5f; }
  vec3 size() const { return max - min; }
  bool contains(const vec3& p, float tolerance = 0.f) const;
  void encapsulate(const vec3& p);
  // The box around this box after an affine transform (rotation and scale grow it as needed).
  Bounds transformed(const glm::mat4& m) const;
};

// The six planes of a view volume, taken from a view-projection matrix (clip space -w..w).
class Frustum {
public:
  Frustum() = default;
  explicit Frustum(const glm::mat4& viewProjection);
  bool intersects(const Bounds& b) const;  // touching counts as inside
  bool contains(const vec3& p) const;

private:
  vec4 planes_[6]{};
};

}  // namespace egg
