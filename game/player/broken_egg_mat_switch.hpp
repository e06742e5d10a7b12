#pragma once
#include <string>
#include <vector>

#include "platform/core/component.hpp"

namespace egg {

// On a piece of the broken egg: wears the shell of the selected character.
class BrokenEggMatSwitch final : public Component {
public:
  std::vector<std::string> brokenEggMaterials;  // material names, index = character number - 1

  void reflect(Reflector& r) override;
  std::string checkScene(const SceneData& data) const override;
  void onFrame() override;
};

// Shared with the egg: a scene error naming the field and entry of the first material name that
// neither the scene nor the built-in set defines, or "" when all are known.
std::string unknownMaterialIn(const SceneData& data, const char* field, const std::vector<std::string>& names);

}  // namespace egg
