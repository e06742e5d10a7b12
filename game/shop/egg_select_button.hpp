#pragma once
#include "platform/core/component.hpp"

namespace egg {

class CharacterSelection;
class ScrollRectSnap;

// The shop's select button: selects the character at the carousel's centre if it is owned.
class EggSelectButton final : public Component {
public:
  Ref<ScrollRectSnap> charMenu;
  Ref<CharacterSelection> charSelection;

  void reflect(Reflector& r) override;
  void onStart() override;

  void SelectCharacter();
};

}  // namespace egg
