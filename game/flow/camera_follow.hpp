#pragma once
#include "platform/core/component.hpp"

namespace egg {

// Trails its target from a fixed offset in the target's own axes; only the position is smoothed,
// the camera keeps the rotation the scene gave it.
class CameraFollow final : public Component {
public:
  ObjectRef target;
  float smoothFollow = 0.5f;
  vec3 velocity{0.f};
  float camXPos = 0.f;
  float camYPos = 0.f;
  float camZPos = 0.f;

  void reflect(Reflector& r) override;
  void onLateFrame() override;
};

}  // namespace egg
