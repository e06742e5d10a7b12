/*
 * Multiplies a mesh renderer's drawn colour by a base colour and writes it over the image's colour
 * each late frame.
 */
#include "platform/ui/ui_tint.hpp"

#include "platform/core/game_object.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void UiMaterialTint::reflect(Reflector& r) {
  r.field("source", source);
  r.field("baseColor", baseColor);
}

void UiMaterialTint::onStart() {
  if (!source) source = gameObject().getComponentInChildren<MeshRenderer>(true);
}

void UiMaterialTint::onLateFrame() {
  Image* img = getComponent<Image>();
  MeshRenderer* mr = source.get();
  // With either one missing, the image keeps its colour.
  if (!img || !mr) return;
  img->color = baseColor * mr->drawnMaterial().color();
}

}  // namespace egg
