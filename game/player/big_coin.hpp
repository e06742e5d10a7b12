#pragma once
#include "platform/core/component.hpp"

namespace egg {

class Collider;
class CoinCounter;

// A big coin: worth ten coins, otherwise a coin.
class BigCoin final : public Component {
public:
  float SpinSpeed = 360.f;  // degrees per second
  TemplateRef coinEffects;
  Ref<CoinCounter> counter;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace egg
