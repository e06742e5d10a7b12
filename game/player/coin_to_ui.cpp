/*
 * Flies a coin towards endPos while spinning it, 12 units per second or 0.2 in a frame of 1/60 s.
 * On arrival it plays the sound and switches its object off.
 */
#include "game/player/coin_to_ui.hpp"

#include "game/flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

void CoinToUi::reflect(Reflector& r) {
  r.field("SpinSpeed", SpinSpeed);
  r.field("endPos", endPos);
  r.field("startPos", startPos);
  r.field("chestAudioSource", chestAudioSource, FieldRule::mustGive());
  r.field("chestSfx", chestSfx, FieldRule::mustGive());
  r.method("PlaySound", &CoinToUi::PlaySound);
}

void CoinToUi::onFrame() {
  if (chestAudioSource) chestAudioSource->setVolume(LevelManager::sfxActive ? 1.f : 0.f);

  const float dt = time().delta;
  Transform& t = transform();
  t.setRotation(t.rotation() * angleAxis(SpinSpeed * dt, t.up()));
  t.setPosition(moveTowards(t.position(), endPos, speed * dt));

  if (approxEqual(t.position(), endPos)) {
    PlaySound();
    gameObject().setActive(false);
    // The object is kept for reuse, so switching it on again begins a new flight from here.
    t.setPosition(startPos);
  }
}

void CoinToUi::PlaySound() {
  if (chestAudioSource) chestAudioSource->playOneShot(chestSfx, 1.f);
}

}  // namespace egg
