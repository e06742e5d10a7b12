#pragma once
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class MeshRenderer;

// A flame that will not hold still: its length, width and glow waver on game time, so seeded
// runs draw the same and a paused game holds the flame where it is.
class FlameFlicker final : public Component {
public:
  float amount = 0.3f;  // how far the length strays from the flame's own, as a share of it
  float rate = 1.f;     // how quickly, 1 being a lively fire

  void reflect(Reflector& r) override;
  void onStart() override;
  void prepareParked() override;  // its glow's own material is made before it first burns
  void onLateFrame() override;

  // A restless wave in [-1, 1]: three sines whose periods never line up.
  static float wave(double t);
  // The flame's scale at game time t, relative to its own.
  vec3 scaleAt(double t) const;
  const vec3& restScale() const { return restScale_; }

private:
  MeshRenderer* look_ = nullptr;
  vec3 restScale_{1.f};
  vec4 restColor_{1.f};
  double offset_ = 0;
};

}  // namespace egg
