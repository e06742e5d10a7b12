/*
 * Turns a pickup every frame and, on contact with the egg's collider, spawns its effect, takes
 * coins from the wallet looked up at creation and destroys its own object; other colliders are
 * ignored.
 */
#include "game/player/bad_coin.hpp"

#include "game/player/coin.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace egg {

void BadCoin::reflect(Reflector& r) {
  r.field("SpinSpeed", SpinSpeed);
  r.field("badCoinEffects", badCoinEffects);
  r.field("counter", counter);
}

void BadCoin::onCreate() { counter = scene().find<CoinCounter>(); }

void BadCoin::onFrame() { pickup::spin(transform(), SpinSpeed, time().delta); }

void BadCoin::onTriggerEnter(Collider& other) {
  if (!pickup::takenByEgg(other)) return;
  pickup::burst(*this, badCoinEffects);
  if (counter) counter->QuitCoins();
  scene().destroy(gameObject());
}

}  // namespace egg
