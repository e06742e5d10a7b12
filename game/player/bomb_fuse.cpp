/*
 * Blinks the bomb's body by advancing a phase from 0 to 1 at a rate that depends on how much of
 * the fuse has burnt. It reads the bomb's range flag after the frame hooks, keeps its own lighting
 * time, and takes a disabled body renderer as the end.
 */
#include "game/player/bomb_fuse.hpp"

#include <algorithm>
#include <cmath>

#include "game/player/bomb.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace egg {

void BombFuse::reflect(Reflector& r) {
  r.field("bomb", bomb);
  r.field("fuseChild", fuseChild);
  r.field("blinkColor", blinkColor);
  r.field("idleRate", idleRate);
  r.field("litRate", litRate);
  r.field("lastRate", lastRate);
  r.field("blinkShare", blinkShare);
  r.field("lit", lit);
  r.field("blinkOn", blinkOn);
}

void BombFuse::onStart() {
  bomb = getComponent<Bomb>();
  if (Transform* cord = transform().find(fuseChild)) fuse_ = &cord->gameObject();
  body_ = getComponent<MeshRenderer>();
  if (body_) bodyColor_ = body_->sharedMaterial()->color();
}

float BombFuse::blinkRate(float burntShare) const {
  if (burntShare < 0.f) return idleRate;
  // With the default rates, 0.25 s into the 0.5 s fuse the share is 0.5 and the rate 6 + 16 * 0.5
  // = 14 blinks per second.
  return litRate + (lastRate - litRate) * std::clamp(burntShare, 0.f, 1.f);
}

float BombFuse::burnt() const {
  if (!lit) return -1.f;
  return static_cast<float>(std::clamp((time().time - litAt_) / Bomb::kFuseSeconds, 0.0, 1.0));
}

// Late, so that the frame in which the bomb is set off already blinks for it.
void BombFuse::prepareParked() {
  if (auto* body = getComponent<MeshRenderer>()) body->material();
}

void BombFuse::onLateFrame() {
  const Bomb* b = bomb.get();
  if (!b || !body_) return;
  if (!body_->enabled()) {
    if (GameObject* cord = fuse_.get(); cord && cord->activeSelf()) cord->setActive(false);
    return;
  }
  if (!lit && b->inActivatorRange) {
    lit = true;
    litAt_ = time().time;
    phase_ = 0;  // the first blink comes at once
  } else {
    phase_ += static_cast<double>(blinkRate(burnt())) * time().delta;
    // Keeps the fraction only, so the phase stays below 1 however long the frame was.
    phase_ -= std::floor(phase_);
  }
  const bool on = phase_ < blinkShare;
  // An unchanged colour is skipped, except while the body still has no material of its own.
  if (on == blinkOn && body_->hasOwnMaterial()) return;
  blinkOn = on;
  body_->material().setColor(Material::kMainColor, on ? blinkColor : bodyColor_);
}

}  // namespace egg
