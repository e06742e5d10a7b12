#pragma once
#include <vector>

#include "platform/core/component.hpp"

namespace egg {

// Keeps up with the egg and sends coins from its two pools flying to the wallet display: one for
// a coin, ten in a row for a big coin. The coins bring themselves back (CoinToUi).
class UiCoinSpawner final : public Component {
public:
  static constexpr float kFollowStep = 0.5f;  // world units per frame, not per second
  static constexpr int kRotatingPool = 6;     // single coins take turns among the first six

  std::vector<ObjectRef> fakeCoin;
  ObjectRef player;
  std::vector<ObjectRef> tenFakeCoins;

  void reflect(Reflector& r) override;
  void onFrame() override;

  void SpawnFakeCoin();
  void SpawnTenFakeCoin();
  Routine SpawnCoins();
};

}  // namespace egg
