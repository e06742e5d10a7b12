#pragma once
#include "platform/core/component.hpp"

namespace egg {

// Removes a short-lived effect object a fixed (scaled) time after its start.
class DestroyAfterSeconds final : public Component {
public:
  float lifetime = 0.f;

  void reflect(Reflector& r) override;
  void onStart() override;
};

}  // namespace egg
