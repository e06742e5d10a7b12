/*
 * Reads the carousel's flags, the owned and selected characters and the wallet anew each frame and
 * turns them into the look of the two buttons. No result is kept between frames, so a purchase or
 * a scroll shows without any call to this component.
 */
#include "game/shop/shop_button_states.hpp"

#include "game/common/scene_helpers.hpp"
#include "game/player/coin_counter.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "platform/core/scene.hpp"

namespace egg {

namespace {
void showState(Button* button, Text* label, bool can, const char* text) {
  if (button) button->interactable = can;
  if (!label) return;
  label->show(text);
  // The button's picture fades when it cannot be pressed; its label goes with it.
  label->color.a = can ? 1.f : 0.55f;
}
}  // namespace

void ShopButtonStates::reflect(Reflector& r) {
  r.field("selectButton", selectButton, FieldRule::mustGive());
  r.field("selectLabel", selectLabel, FieldRule::mustGive());
  r.field("buyButton", buyButton, FieldRule::mustGive());
  r.field("buyLabel", buyLabel, FieldRule::mustGive());
  r.field("buyCoin", buyCoin);
}

void ShopButtonStates::onStart() {
  charMenu = scene().find<ScrollRectSnap>();
  charSelection = scene().find<CharacterSelection>();
}

void ShopButtonStates::onFrame() {
  int centred = 0;
  // Stops at the first raised flag; centred stays 0 when none is up or the carousel is absent.
  if (charMenu)
    for (int n = 1; n <= CharacterSelection::kCharacters && !centred; ++n)
      if (charMenu->overCharacter(n)) centred = n;
  const bool owned = centred > 0 && charSelection && charSelection->ownCharacter(centred);
  const bool selected = owned && CharacterSelection::characterSelected == centred;
  // Character 01 is never for sale: it is granted at the first start.
  const bool forSale = centred >= 2 && !owned;
  showState(selectButton.get(), selectLabel.get(), owned && !selected, selected ? kSelected : kSelect);
  // With no egg centred, owned is false, so the button reads "BUY 1000" and shows its coin but
  // stays greyed.
  showState(buyButton.get(), buyLabel.get(), forSale && CoinCounter::coinCount >= CharacterSelection::kPrice,
            owned ? kOwned : kBuy);
  setActive(buyCoin, !owned);
}

}  // namespace egg
