/*
 * Multiplies baseColor by the source's main colour, channel by channel, and gives the result to
 * this object's renderer.
 */
#include "platform/render/material_tint_follow.hpp"

#include "platform/core/game_object.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace egg {

void MaterialTintFollow::reflect(Reflector& r) {
  r.field("source", source);
  r.field("baseColor", baseColor);
}

void MaterialTintFollow::onStart() {
  if (source) return;
  // The search starts at the parent, so this object's own renderer is not picked, and the nearest
  // one above wins.
  for (Transform* t = transform().parent(); t && !source; t = t->parent())
    if (auto* mr = t->gameObject().getComponent<MeshRenderer>()) source = mr;
}

void MaterialTintFollow::onLateFrame() {
  MeshRenderer* own = getComponent<MeshRenderer>();
  const MeshRenderer* from = source.get();
  if (!own || !from) return;
  const vec4 c = baseColor * from->drawnMaterial().color();
  // An unchanged tint skips the write.
  if (own->drawnMaterial().color() != c) own->material().setColor(Material::kMainColor, c);
}

}  // namespace egg
