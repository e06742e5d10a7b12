#pragma once
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/component.hpp"
#include "platform/ui/ui_layout.hpp"

namespace egg {

class MeshRenderer;

// One mesh of a model shown on the canvas: where it stands, in canvas pixels (x right, y up from
// the bottom left) with z towards the viewer.
struct UiModelPart {
  const MeshRenderer* renderer = nullptr;
  glm::mat4 canvas{1.f};
};

// Shows the 3D model made of this object's mesh renderers and those of its active children in
// its rect, lit as the world is, between the images drawn before and after it: a shop can show
// the very meshes and materials a run wears. The renderers stay switched off, so the 3D view
// never draws them where the canvas keeps its objects.
class UiModel final : public Component {
public:
  float height = 1.6f;  // world units the rect's height shows
  float yaw = 0.f;      // degrees about y, seen from the front
  float pitch = 10.f;   // degrees the model leans its top towards the viewer

  void reflect(Reflector& r) override;

  // The parts as the rect shows them this frame, appended to `out`. A mesh keeps the scale its
  // object and those between it and this one have, so an animated squash shows too.
  void parts(const UiRect& rect, std::vector<UiModelPart>& out) const;
};

}  // namespace egg
