#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The menu's camera: a slow spiral round the tower, up and down between two heights.
class CameraShowtime final : public Component {
public:
  static constexpr float kTopHeight = 75.f;
  static constexpr float kBottomHeight = 7.5f;

  ObjectRef introCamStartPosition;
  ObjectRef orbitObject;
  float rotateSpeed = 20.f;
  float moveSpeed = 2.f;
  bool orbitDown = false;
  bool orbitUp = false;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

private:
  void orbit(float dt);
};

}  // namespace egg
