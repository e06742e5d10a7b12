#pragma once
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class CharController;
class Text;

// The coin counter answers the wallet: it swells and settles when coins come in, and flashes
// red while a bad coin takes them. It only scales and tints the object it sits on.
class CoinCounterPop final : public Component {
public:
  float popScale = 1.35f;
  float popSeconds = 0.25f;
  vec4 flashColor{1.f, 0.2f, 0.2f, 1.f};
  float flashSeconds = 0.5f;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  float popProgress() const { return popT_; }
  float flashProgress() const { return flashT_; }

private:
  Ref<CharController> player;
  Ref<Text> label;
  vec4 baseColor_{1.f};
  int lastCount_ = 0;
  bool wasLosing_ = false;
  float popT_ = 1.f;    // 0 at the start of a pop, 1 once it has settled
  float flashT_ = 1.f;  // likewise for the red flash
};

}  // namespace egg
