/*
 * Turns a pickup every frame; the egg's touch spawns the effect, credits the wallet and destroys
 * the object.
 */
#include "game/player/big_coin.hpp"

#include "game/player/coin.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace egg {

void BigCoin::reflect(Reflector& r) {
  r.field("SpinSpeed", SpinSpeed);
  r.field("coinEffects", coinEffects);
  r.field("counter", counter);
}

void BigCoin::onCreate() { counter = scene().find<CoinCounter>(); }

void BigCoin::onFrame() { pickup::spin(transform(), SpinSpeed, time().delta); }

void BigCoin::onTriggerEnter(Collider& other) {
  if (!pickup::takenByEgg(other)) return;
  pickup::burst(*this, coinEffects);
  // A scene without a wallet still bursts and removes the coin, crediting nothing.
  if (counter) counter->AddTenCoins();
  scene().destroy(gameObject());
}

}  // namespace egg
