#pragma once
#include "platform/core/component.hpp"

namespace egg {

// Jolts its object in the world's x-y plane for a while. Nothing pulls the object back: on the
// follow camera the follow's smoothing does.
class CamShake final : public Component {
public:
  float shakeTimer = 0.f;
  float shakeAmount = 0.f;

  void reflect(Reflector& r) override;
  void onFrame() override;

  // Power and duration 0 end any shake.
  void ShakeCamera(float shakePwr, float shakeDur);
};

}  // namespace egg
