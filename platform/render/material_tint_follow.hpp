#pragma once
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class MeshRenderer;

// Paints this object's renderer in baseColor times the "_Color" of another renderer's material,
// after every frame hook: a part of a model follows the tint the game gives the model's main
// renderer (a hat's crown darkens with its brim).
class MaterialTintFollow final : public Component {
public:
  Ref<MeshRenderer> source;  // empty: the first renderer above this object
  vec4 baseColor{1.f};

  void reflect(Reflector& r) override;
  void onStart() override;
  void onLateFrame() override;
};

}  // namespace egg
