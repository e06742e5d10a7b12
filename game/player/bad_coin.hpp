#pragma once
#include "platform/core/component.hpp"

namespace egg {

class Collider;
class CoinCounter;

// A bad coin: costs coins by the wallet's rule when the egg takes it, in play or not; the
// egg's own side (the flash, the shake) needs a run in play.
class BadCoin final : public Component {
public:
  float SpinSpeed = 360.f;  // degrees per second
  TemplateRef badCoinEffects;
  Ref<CoinCounter> counter;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace egg
