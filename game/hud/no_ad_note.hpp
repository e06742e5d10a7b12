#pragma once
#include "platform/core/component.hpp"

namespace egg {

class AdManager;

// The video-ad button's answer when a press brings no advertisement (the rewarded unit is not
// loaded, as when offline, or is still loading again after the last one): a note over the button
// for a few seconds of real time. The ad service's own refusal decides, not the connection check,
// which only runs at a game over and so would call a playing advertisement unavailable.
class NoAdNote final : public Component {
public:
  static constexpr double kShowSeconds = 2.5;

  ObjectRef note;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  // Bound to the button's click beside the ad manager's own.
  void Pressed();

  bool showing() const { return shownAt_ >= 0; }

private:
  Ref<AdManager> ads_;
  bool awaitingAnswer_ = false;
  int refusalsBeforePress_ = 0;
  double shownAt_ = -1;
};

}  // namespace egg
