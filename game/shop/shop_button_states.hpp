#pragma once
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

class CharacterSelection;
class ScrollRectSnap;

// Shows what the shop's select and buy buttons can do for the egg at the carousel's centre:
// a button that would do nothing is greyed, an owned egg's buy button reads "OWNED" and the
// selected egg's select button "SELECTED".
class ShopButtonStates final : public Component {
public:
  Ref<Button> selectButton;
  Ref<Text> selectLabel;
  Ref<Button> buyButton;
  Ref<Text> buyLabel;
  ObjectRef buyCoin;  // the price's coin, shown while the egg is for sale

  static constexpr const char* kSelect = "SELECT";
  static constexpr const char* kSelected = "SELECTED";
  static constexpr const char* kBuy = "BUY 1000";
  static constexpr const char* kOwned = "OWNED";

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

private:
  Ref<ScrollRectSnap> charMenu;
  Ref<CharacterSelection> charSelection;
};

}  // namespace egg
