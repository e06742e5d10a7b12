#pragma once
#include "platform/core/component.hpp"
#include "platform/ui/ui_triggers.hpp"

namespace egg {

class Animator;

// Grows a carousel character while it sits in the centre zone (tagged "ZoomUiZone") and shrinks
// it outside, and tells its animation whether it is on show. The zone and the character meet as
// UI colliders, on the canvas.
class UICharacterScale final : public Component, public UiTriggerListener {
public:
  vec3 maxScale{1.f};
  vec3 minScale{1.f};
  bool scale = false;
  float scaleSpeed = 10.f;
  Ref<Animator> characterAnimator;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onDisable() override;
  void onUiTriggerEnter(UiCollider& other) override;
  void onUiTriggerExit(UiCollider& other) override;
};

}  // namespace egg
