#pragma once
#include "platform/core/component.hpp"
#include "platform/render/camera.hpp"

namespace egg {

// Gives a camera a new random background colour every five seconds of scaled time.
class colorrandom final : public Component {
public:
  static constexpr float kInterval = 5.f;

  float elapsedTime = 0.f;
  Ref<Camera> camera;

  void reflect(Reflector& r) override;
  void onFrame() override;
};

}  // namespace egg
