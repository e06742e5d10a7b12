#pragma once
#include <span>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/bounds.hpp"

namespace egg {

// An upright cylinder in the world, around the vertical line through (axis.x, axis.y) in the
// top view, from bottom to top.
struct UprightCylinder {
  vec2 axis{0.f};
  float radius = 0.f;
  float bottom = 0.f, top = 0.f;
};

// Marks its object as an opaque upright cylinder around its vertical axis, centred on the object:
// the drawing leaves out meshes wholly hidden behind it. `radius` must lie wholly inside what is
// drawn (for a many-sided cylinder, the distance of its flat sides from the axis).
class Occluder final : public Component {
public:
  float radius = 0.5f;
  float height = 1.f;

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;

  // In the world, with the object's position and scale.
  UprightCylinder shape() const;

private:
  friend class RenderWorld;
  int slot_ = -1;
};

// What a set of occluders hides from one eye. Seen from above, the disc of a cylinder hides what
// lies in the cone of its tangents from the eye beyond the chord between the tangent points (a
// convex region), between heights the cylinder spans with the eye. Cylinders on one axis with
// one radius whose heights meet are taken as one, so a stack of them hides what is above or
// below any one of them.
class OcclusionView {
public:
  // Keeps its storage from one call to the next.
  void reset(const vec3& eye, std::span<Occluder* const> occluders);
  void reset(const vec3& eye, std::span<const UprightCylinder> cylinders);
  // Whether the whole box is hidden from the eye.
  bool hides(const Bounds& box) const;

private:
  void merge();

  vec3 eye_{0.f};
  std::vector<UprightCylinder> cylinders_;
};

}  // namespace egg
