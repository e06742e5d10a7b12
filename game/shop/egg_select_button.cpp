/*
 * Turns a press into a selection: it scans the carousel's per-character flags and hands the
 * flagged number on if that character is owned.
 */
#include "game/shop/egg_select_button.hpp"

#include "game/shop/character_selection.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "platform/core/scene.hpp"

namespace egg {

void EggSelectButton::reflect(Reflector& r) {
  r.field("charMenu", charMenu);
  r.field("charSelection", charSelection);
  r.method("SelectCharacter", &EggSelectButton::SelectCharacter);
}

void EggSelectButton::onStart() {
  charMenu = scene().find<ScrollRectSnap>();
  charSelection = scene().find<CharacterSelection>();
}

void EggSelectButton::SelectCharacter() {
  // Nothing happens in a scene that lacks the carousel or the selection.
  if (!charMenu || !charSelection) return;
  for (int n = 1; n <= CharacterSelection::kCharacters; ++n)
    if (charMenu->overCharacter(n) && charSelection->ownCharacter(n)) charSelection->SelectCharacter(n);
}

}  // namespace egg
