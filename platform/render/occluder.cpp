#include "platform/render/occluder.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

namespace {
constexpr float kSame = 1e-3f;  // axes, radii and heights this close are taken as equal
}  // namespace

void Occluder::reflect(Reflector& r) {
  r.field("radius", radius);
  r.field("height", height);
}

void Occluder::onEnable() {
  if (RenderWorld* w = scene().services().find<RenderWorld>()) w->add(*this);
}

void Occluder::onDisable() {
  if (RenderWorld* w = scene().services().find<RenderWorld>()) w->remove(*this);
}

UprightCylinder Occluder::shape() const {
  const vec3 p = transform().position();
  const vec3 s = glm::abs(transform().lossyScale());
  const float half = height * 0.5f * s.y;
  return {vec2(p.x, p.z), radius * std::min(s.x, s.z), p.y - half, p.y + half};
}

void OcclusionView::reset(const vec3& eye, std::span<Occluder* const> occluders) {
  eye_ = eye;
  cylinders_.clear();
  for (const Occluder* o : occluders)
    if (o->alive() && o->isActiveAndEnabled() && o->radius > 0.f && o->height > 0.f) cylinders_.push_back(o->shape());
  merge();
}

void OcclusionView::reset(const vec3& eye, std::span<const UprightCylinder> cylinders) {
  eye_ = eye;
  cylinders_.assign(cylinders.begin(), cylinders.end());
  merge();
}

void OcclusionView::merge() {
  std::sort(cylinders_.begin(), cylinders_.end(), [](const UprightCylinder& a, const UprightCylinder& b) {
    if (std::abs(a.axis.x - b.axis.x) > kSame) return a.axis.x < b.axis.x;
    if (std::abs(a.axis.y - b.axis.y) > kSame) return a.axis.y < b.axis.y;
    if (std::abs(a.radius - b.radius) > kSame) return a.radius < b.radius;
    return a.bottom < b.bottom;
  });
  size_t out = 0;
  for (size_t i = 0; i < cylinders_.size(); ++i) {
    const UprightCylinder& c = cylinders_[i];
    if (out > 0) {
      UprightCylinder& last = cylinders_[out - 1];
      if (glm::length(last.axis - c.axis) <= kSame && std::abs(last.radius - c.radius) <= kSame &&
          c.bottom <= last.top + kSame) {
        last.top = std::max(last.top, c.top);
        continue;
      }
    }
    cylinders_[out++] = c;
  }
  cylinders_.resize(out);
}

bool OcclusionView::hides(const Bounds& box) const {
  const vec2 eye(eye_.x, eye_.z);
  for (const UprightCylinder& c : cylinders_) {
    // Every sight line from the eye to the box then crosses the side between bottom and top.
    if (eye_.y < c.bottom || eye_.y > c.top || box.min.y < c.bottom || box.max.y > c.top) continue;
    const vec2 toAxis = c.axis - eye;
    const float d2 = glm::dot(toAxis, toAxis), r2 = c.radius * c.radius;
    if (d2 <= r2 * (1.f + kSame)) continue;  // the eye inside (or on) the cylinder
    const float d = std::sqrt(d2);
    const vec2 u = toAxis / d;
    const float chord = (d2 - r2) / d;            // how far along u the tangent points lie
    const float tangentRun = std::sqrt(d2 - r2);  // from the eye to a tangent point
    bool all = true;
    for (const vec2& corner : {vec2(box.min.x, box.min.z), vec2(box.max.x, box.min.z), vec2(box.min.x, box.max.z),
                               vec2(box.max.x, box.max.z)}) {
      const vec2 w = corner - eye;
      const float along = glm::dot(w, u);
      const float across = std::abs(u.x * w.y - u.y * w.x);
      // Beyond the chord, and inside the cone: across / along at most r / tangentRun.
      if (along < chord || across * tangentRun > along * c.radius) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

}  // namespace egg
