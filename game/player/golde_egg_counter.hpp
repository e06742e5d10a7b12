#pragma once
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// The golden-egg wallet: eggs pay for a continue. Two are granted at the first launch; every
// change is stored at once under "PlayerGoldenEggs".
class GoldeEggCounter final : public Component {
public:
  Ref<Text> goldenEggtext;
  Ref<Text> goldenEggtextGameOver;
  bool canContinue = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void RewardEgg();
  void AddEggs();
  void BuyEggs();
  void SpendEggs();

  int eggs() const { return eggCount; }

private:
  void setBalance(int eggs);

  int eggCount = 0;
};

}  // namespace egg
