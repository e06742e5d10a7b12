#pragma once
#include <vector>

#include "platform/core/component.hpp"

namespace egg {

class Image;

// Covers the screen while a continue or a reset rearranges the tower: one of several full-screen
// pictures wipes on and off through its fill, over a backing panel that fades in and out.
class ScreenTransition final : public Component {
public:
  std::vector<ObjectRef> panel;  // the pictures, each with a filled Image; only the first is used
  float fillSpeed = 50.f;
  bool fadeIn = false;
  bool fadeOut = false;
  Ref<Image> backPanel;  // carries a FadeTexture

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void TransitionsShuffle();
  Routine FadeInTexture();
  Routine FadeOutTexture();
  Routine BackPanelOn();
  Routine BackPanelOff();
  void GoFade();
  void BackFade();
  void FadeinBlack();
  void FadeOutBlack();

private:
  Image* picture() const;
};

}  // namespace egg
