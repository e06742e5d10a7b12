#pragma once
#include "platform/core/component.hpp"

namespace egg {

class CharacterSelection;
class ScrollRectSnap;

// The shop's buy button: buys and selects the character at the carousel's centre when it is
// locked and the wallet holds its price.
class EggUnlockButton final : public Component {
public:
  Ref<ScrollRectSnap> charMenu;
  Ref<CharacterSelection> charSelection;

  void reflect(Reflector& r) override;
  void onStart() override;

  void UnlockCharacter();
};

}  // namespace egg
