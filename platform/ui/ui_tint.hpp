#pragma once
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class MeshRenderer;

// Shows a model on the canvas: the canvas draws images, not meshes, so a menu model carries its
// renderer (switched off, so the 3D view never draws it) for the game to tint, and this paints
// the object's image in that renderer's "_Color" times baseColor, after every frame hook.
class UiMaterialTint final : public Component {
public:
  Ref<MeshRenderer> source;  // empty: the first renderer on this object or below it
  vec4 baseColor{1.f};

  void reflect(Reflector& r) override;
  void onStart() override;
  void onLateFrame() override;
};

}  // namespace egg
