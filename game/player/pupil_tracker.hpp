#pragma once
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class CharController;

// On an eye: rolls its pupil over the eye's front towards the egg, as far as the eye's rim lets
// it, so a player sees the monster watching. Late, after the body's spin has been posed.
class PupilTracker final : public Component {
public:
  std::string pupilSibling = "Pupil";  // the pupil, beside the eye and on its front at start
  float maxAngle = 55.f;               // degrees the pupil can roll away from where it starts

  void reflect(Reflector& r) override;
  void onStart() override;
  void onLateFrame() override;

  // The way from the eye to `toTarget`, turned back towards `forward` to lie within maxDegrees of it.
  static vec3 lookDirection(const vec3& forward, const vec3& toTarget, float maxDegrees);

private:
  ObjectRef pupil_;
  Ref<CharController> egg_;
  vec3 forward_{0.f, 0.f, 1.f};
  float reach_ = 0.f;
};

}  // namespace egg
