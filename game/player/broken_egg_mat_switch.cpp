/*
 * Puts the selected character's material on this object every frame, so a new selection shows
 * without being announced. It also holds the check of material names against the scene and the
 * built-in library.
 */
#include "game/player/broken_egg_mat_switch.hpp"

#include "game/shop/character_selection.hpp"
#include "platform/core/game_object.hpp"
#include "platform/data/blueprint.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace egg {

std::string unknownMaterialIn(const SceneData& data, const char* field, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (!data.materials.contains(n) && !MaterialLibrary::builtIn().find(n))
      return std::string(field) + "[" + std::to_string(i) + "]: unknown material '" + n + "'";
  }
  return {};
}

void BrokenEggMatSwitch::reflect(Reflector& r) {
  r.field("brokenEggMaterials", brokenEggMaterials, FieldRule::atLeast(13));
}

std::string BrokenEggMatSwitch::checkScene(const SceneData& data) const {
  return unknownMaterialIn(data, "brokenEggMaterials", brokenEggMaterials);
}

void BrokenEggMatSwitch::onFrame() {
  const int k = CharacterSelection::characterSelected;
  // Character 1 takes entry 0 and 13 takes entry 12; a number outside that range, or past a short
  // list, leaves the current material on.
  if (k < 1 || k > 13 || static_cast<size_t>(k) > brokenEggMaterials.size()) return;
  if (auto* mr = getComponent<MeshRenderer>()) mr->setMaterial(brokenEggMaterials[k - 1]);
}

}  // namespace egg
