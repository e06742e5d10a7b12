#pragma once
#include "platform/core/component.hpp"

namespace egg {

class LevelManager;

// On every tower piece: sinks and turns with the rotation reference while a run is played, and
// hands its place to a new piece once it is low enough.
class TowerMovement final : public Component {
public:
  float moveSpeed = 1.3f;
  float thisPosition = 0.f;
  Ref<LevelManager> manager;
  ObjectRef rotationReference;
  vec3 startPos{0.f};
  quat startRot{1.f, 0.f, 0.f, 0.f};
  vec3 lastPos{0.f};

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onFrame() override;
  void onPhysicsStep() override;

  void SpawnAndDestroy();
};

}  // namespace egg
