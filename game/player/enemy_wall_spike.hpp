#pragma once
#include "platform/core/component.hpp"

namespace egg {

class LevelManager;
class PauseMenu;

// A spike that slides out of the wall and back along its own z axis while the egg is near, and
// stands where it is otherwise. With maxPos below minPos it turns at both ends.
class EnemyWallSpike final : public Component {
public:
  float activatorRange = 0.f;
  int activatorLayer = 0;  // layer mask
  bool inActivatorRange = false;
  float spikeSpeed = 2.f;  // world units per second
  float minPos = 0.f;      // local z where it turns back
  float maxPos = 0.f;      // local z where it turns forward again
  bool goOut = false;
  bool goIn = false;
  Ref<PauseMenu> pause;
  Ref<LevelManager> manager;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace egg
