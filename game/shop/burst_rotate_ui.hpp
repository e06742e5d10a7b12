#pragma once
#include "platform/core/component.hpp"

namespace egg {

// Spins a decoration clockwise (as seen from the front) at a steady rate of game time.
class BurstRotateUI final : public Component {
public:
  float spinSpeed = 50.f;  // degrees per second

  void reflect(Reflector& r) override;
  void onFrame() override;
};

}  // namespace egg
