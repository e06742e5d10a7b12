#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The coin wallet. Its class-wide balance is what the save file records.
class CoinCounter final : public Component {
public:
  static int coinCount;

  void reflect(Reflector&) override {}
};

}  // namespace egg
