#pragma once
#include "platform/core/component.hpp"

namespace egg {

class Image;

// Eases one UI image's opacity towards a target, in real time so that it keeps going while the
// game is paused. Menus and the transition's backing panel turn it on and off with FadeIn/FadeOut.
class FadeTexture final : public Component {
public:
  float FadeRate = 0.f;
  Ref<Image> image;
  float targetAlpha = 0.f;
  bool isLogoScreen = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void FadeIn();
  void FadeOut();
  Routine ImageOff();
};

}  // namespace egg
