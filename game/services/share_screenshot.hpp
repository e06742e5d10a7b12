#pragma once
#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// The share button: a press hides the button's image for two seconds. Nothing is captured or sent.
class ShareScreenshot final : public Component {
public:
  static constexpr double kBlockSeconds = 2.0;

private:
  bool isProcessing = false;

public:
  Ref<Image> shareButton;

  void reflect(Reflector& r) override;
  void ButtonShare();
  bool processing() const { return isProcessing; }

private:
  Routine SaveScreenshot();
  Routine ShareScreenShot();
};

}  // namespace egg
