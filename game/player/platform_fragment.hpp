#pragma once
#include "platform/core/component.hpp"

namespace egg {

// One piece of a broken platform: falls much faster than its body's own gravity would have it
// and is gone `lifetime` seconds after it first fell.
class PlatformFragment final : public Component {
public:
  float lifetime = 5.f;  // seconds

  void reflect(Reflector& r) override;
  void onPhysicsStep() override;
};

}  // namespace egg
