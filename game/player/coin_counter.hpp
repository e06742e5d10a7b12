#pragma once
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// The coin wallet. The balance is class-wide because the shop, the menu and the save file all
// read it; every change is stored at once under "PlayerCurrentCoins".
class CoinCounter final : public Component {
public:
  static int coinCount;
  Ref<Text> scorePanelCoins;
  Ref<Text> gameOverPanelCoins;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

  void AddCoins();
  void AddTenCoins();
  void AddCoinsTest();
  void QuitCoins();
  void ResetCoins();
  void SpendCoins();
  void BuyCharacter();

private:
  void setBalance(int coins);
};

}  // namespace egg
