#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The video-ad button's answer when no advertisement can be had (no successful connection
// check yet, as when offline): a note over the button for a few seconds of real time.
class NoAdNote final : public Component {
public:
  static constexpr double kShowSeconds = 2.5;

  ObjectRef note;

  void reflect(Reflector& r) override;
  void onFrame() override;

  // Bound to the button's click beside the ad manager's own.
  void Pressed();

  bool showing() const { return shownAt_ >= 0; }

private:
  double shownAt_ = -1;
};

}  // namespace egg
