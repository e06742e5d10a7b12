/*
 * Turns a press into a purchase followed by a selection, using the carousel's flags to learn which
 * character is meant.
 */
#include "game/shop/egg_unlock_button.hpp"

#include "game/player/coin_counter.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "platform/core/scene.hpp"

namespace egg {

void EggUnlockButton::reflect(Reflector& r) {
  r.field("charMenu", charMenu);
  r.field("charSelection", charSelection);
  r.method("UnlockCharacter", &EggUnlockButton::UnlockCharacter);
}

void EggUnlockButton::onStart() {
  charMenu = scene().find<ScrollRectSnap>();
  charSelection = scene().find<CharacterSelection>();
}

void EggUnlockButton::UnlockCharacter() {
  if (!charMenu || !charSelection) return;
  // Starts at 2 because character 1 is not sold.
  for (int n = 2; n <= CharacterSelection::kCharacters; ++n) {
    // A wallet holding exactly kPrice passes; only a smaller one is refused.
    if (!charMenu->overCharacter(n) || charSelection->ownCharacter(n) ||
        CoinCounter::coinCount < CharacterSelection::kPrice)
      continue;
    charSelection->UnlockCharacter(n);
    charSelection->SelectCharacter(n);
  }
}

}  // namespace egg
