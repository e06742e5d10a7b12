#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The distance meter. The game flow switches it on at the start of a run; counting comes with
// the egg.
class DistanceCounter final : public Component {
public:
  bool meterIncresing = false;
  float distance = 0.f;

  void reflect(Reflector& r) override {
    r.field("meterIncresing", meterIncresing);
    r.field("distance", distance);
  }
};

}  // namespace egg
