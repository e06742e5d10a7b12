#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The character roster. For now only the selected character's number (1 to 13), which the egg
// reads every frame to dress itself; buying and selecting come with the shop.
class CharacterSelection final : public Component {
public:
  static int characterSelected;
};

}  // namespace egg
