#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The rate button: the game's page in the device's app store.
class RateButton final : public Component {
public:
  static constexpr const char* kStorePrefix = "market://details?id=";

  void reflect(Reflector& r) override;
  void RateUs();
};

}  // namespace egg
