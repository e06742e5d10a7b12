#pragma once
#include "platform/core/component.hpp"

namespace egg {

class LevelManager;
class PauseMenu;

// Flames out of the wall that burn while the egg is near during play; outside play they keep
// whatever state they were left in.
class WallFireEnemy final : public Component {
public:
  float activatorRange = 6.f;
  int activatorLayer = 0;  // layer mask
  bool inActivatorRange = false;
  ObjectRef fireParticles;
  Ref<PauseMenu> pause;
  Ref<LevelManager> manager;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace egg
