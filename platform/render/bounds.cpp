/*
 * Box and view volume tests for culling. A Frustum takes six inward-facing planes from the matrix
 * once, and a point is tested as a box of zero size.
 */
#include "platform/render/bounds.hpp"

#include <cmath>

namespace egg {

bool Bounds::contains(const vec3& p, float tolerance) const {
  return p.x >= min.x - tolerance && p.y >= min.y - tolerance && p.z >= min.z - tolerance && p.x <= max.x + tolerance &&
         p.y <= max.y + tolerance && p.z <= max.z + tolerance;
}

void Bounds::encapsulate(const vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

// Moves the centre, then sums absolute matrix entries times the half extents. A unit cube turned
// 45 degrees about y gets an x half extent of 0.354 + 0.354 = 0.707.
Bounds Bounds::transformed(const glm::mat4& m) const {
  const vec3 c = vec3(m * vec4(centre(), 1.f));
  const vec3 e = extents();
  vec3 out{0.f};
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) out[axis] += std::abs(m[k][axis]) * e[k];
  return around(c, out);
}

Frustum::Frustum(const glm::mat4& vp) {
  auto row = [&](int i) { return vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
  const vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Inside means w + x >= 0 and so on. The planes are not normalised, so only the sign of a result
  // counts.
  planes_[0] = r3 + r0;
  planes_[1] = r3 - r0;
  planes_[2] = r3 + r1;
  planes_[3] = r3 - r1;
  planes_[4] = r3 + r2;
  planes_[5] = r3 - r2;
}

bool Frustum::intersects(const Bounds& b) const {
  for (const vec4& p : planes_) {
    // The corner furthest along the plane's normal; if even that is behind, the box is out.
    const vec3 far{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z};
    if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
  }
  return true;
}

bool Frustum::contains(const vec3& q) const { return intersects({q, q}); }

}  // namespace egg
