#pragma once
#include "platform/core/math.hpp"

namespace egg {

// The sky behind the world, made from a camera's background colour: deeper at the top of the
// view, paler towards the bottom where the haze sits, the background colour itself halfway.
// Distant surfaces fade into the colour of the sky at their height on screen.
struct SkyGradient {
  vec3 top{0.f}, bottom{0.f};

  static SkyGradient of(const vec4& background);
  // At `rowUp` from the bottom of the view (0) to its top (1).
  vec3 at(float rowUp) const;
};

}  // namespace egg
