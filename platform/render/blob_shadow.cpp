/*
 * Stores the placement of a blob shadow in usable form: radius at least zero, strength within 0 to
 * 1.
 */
#include "platform/render/blob_shadow.hpp"

#include <algorithm>

namespace egg {

void BlobShadow::reflect(Reflector& r) { r.field("opacity", opacity); }

void BlobShadow::place(const vec3& point, const vec3& normal, float radius, float strength) {
  point_ = point;
  const float len = glm::length(normal);
  // A normal too short to divide by becomes straight up.
  normal_ = len > 1e-6f ? normal / len : kUp;
  radius_ = std::max(radius, 0.f);
  strength_ = std::clamp(strength, 0.f, 1.f);
  shown_ = true;
}

Bounds BlobShadow::worldBounds() const {
  if (!shown()) return Bounds::around(point_, vec3(0.f));
  return Bounds::around(point_, vec3(radius_));
}

}  // namespace egg
