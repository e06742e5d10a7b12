#include "game/player/coin.hpp"

#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"

namespace egg {

namespace pickup {

void spin(Transform& t, float degreesPerSecond, float dt) {
  const quat q = t.rotation();
  t.setRotation(q * angleAxis(degreesPerSecond * dt, q * kUp));
}

bool takenByEgg(const Collider& other) { return other.gameObject().getComponent<CharController>() != nullptr; }

void burst(Component& pickup, const TemplateRef& effect) {
  if (effect) pickup.scene().instantiate(effect, pickup.transform().position(), quat(1.f, 0.f, 0.f, 0.f));
}

}  // namespace pickup

void Coin::reflect(Reflector& r) {
  r.field("SpinSpeed", SpinSpeed);
  r.field("coinEffects", coinEffects);
  r.field("counter", counter);
}

void Coin::onCreate() { counter = scene().find<CoinCounter>(); }

void Coin::onFrame() { pickup::spin(transform(), SpinSpeed, time().delta); }

void Coin::onTriggerEnter(Collider& other) {
  if (!pickup::takenByEgg(other)) return;
  pickup::burst(*this, coinEffects);
  if (counter) counter->AddCoins();
  scene().destroy(gameObject());
}

}  // namespace egg
