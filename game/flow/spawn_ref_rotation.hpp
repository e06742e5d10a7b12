#pragma once
#include "platform/core/component.hpp"

namespace egg {

class LevelManager;

// The tower's rotation reference: every piece copies its rotation. It turns faster as a run goes on.
class SpawnRefRotation final : public Component {
public:
  float rotationSpeed = 40.f;
  Ref<LevelManager> manager;
  vec3 startPos{0.f};
  quat startRot{1.f, 0.f, 0.f, 0.f};
  bool gameStarted = false;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

  void IncreaseRotation();
};

}  // namespace egg
