#pragma once
#include "platform/core/component.hpp"

namespace egg {

class Collider;
class CoinCounter;

// A coin on the tower: spins in place and, when the egg takes it, bursts, adds one coin to the
// wallet and goes. The egg plays the sound and sends the coin flying to the wallet display.
class Coin final : public Component {
public:
  float SpinSpeed = 360.f;  // degrees per second
  TemplateRef coinEffects;
  Ref<CoinCounter> counter;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
};

// What the three pickups share.
namespace pickup {
// Turns the pickup about its own current up vector, the spin applied on the right.
void spin(Transform& t, float degreesPerSecond, float dt);
// Only the egg takes pickups; anything else passing through leaves them be.
bool takenByEgg(const Collider& other);
// A copy of the effect where the pickup is, upright.
void burst(Component& pickup, const TemplateRef& effect);
}  // namespace pickup

}  // namespace egg
