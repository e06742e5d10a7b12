#include "game/flow/cam_shake.hpp"

#include "platform/engine/engine.hpp"

namespace egg {

void CamShake::reflect(Reflector& r) {
  r.field("shakeTimer", shakeTimer);
  r.field("shakeAmount", shakeAmount);
}

void CamShake::ShakeCamera(float shakePwr, float shakeDur) {
  shakeTimer = shakeDur;
  shakeAmount = shakePwr;
}

void CamShake::onFrame() {
  if (shakeTimer < 0.f) return;
  const vec2 jolt = engine().random.insideUnitCircle() * shakeAmount;
  transform().setPosition(transform().position() + vec3(jolt.x, jolt.y, 0.f));
  // Scaled, so a paused game holds the shake where it is.
  shakeTimer -= time().delta;
}

}  // namespace egg
