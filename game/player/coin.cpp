#include "game/player/coin.hpp"

#include <cmath>

#include "game/player/char_controller.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"

namespace egg {

namespace pickup {

namespace {

// Every pickup turns by the same angle in a fixed step: its half angle's sine and cosine are
// worked out once, not once a coin.
struct HalfTurn {
  float degrees = 0.f;
  float cos = 1.f, sin = 0.f;
};

const HalfTurn& halfTurn(float degrees) {
  thread_local HalfTurn last;
  if (degrees != last.degrees) {
    const float half = glm::radians(degrees) * 0.5f;
    last = {degrees, std::cos(half), std::sin(half)};
  }
  return last;
}

}  // namespace

// The same sums as setRotation(rotation() * angleAxis(...)), with the parent's world rotation
// looked up once instead of twice.
void spin(Transform& t, float degreesPerSecond, float dt) {
  const Transform* parent = t.parent();
  const quat up = parent ? parent->rotation() : quat(1.f, 0.f, 0.f, 0.f);
  const quat q = parent ? up * t.localRotation() : t.localRotation();
  const HalfTurn& h = halfTurn(degreesPerSecond * dt);
  const quat turn(h.cos, glm::normalize(q * kUp) * h.sin);
  const quat world = q * turn;
  t.setLocalRotation(parent ? glm::inverse(up) * world : world);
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
