#include "platform/render/sky_gradient.hpp"

#include <algorithm>

namespace egg {

SkyGradient SkyGradient::of(const vec4& background) {
  const vec3 bg(background);
  // Symmetric about the background colour, so a plain clear and the gradient agree halfway up.
  const vec3 pale = glm::mix(bg, vec3(1.f), 0.22f) - bg;
  const vec3 deep = glm::min(pale, bg * 0.45f);
  return {glm::clamp(bg - deep, 0.f, 1.f), glm::clamp(bg + deep, 0.f, 1.f)};
}

vec3 SkyGradient::at(float rowUp) const { return glm::mix(bottom, top, std::clamp(rowUp, 0.f, 1.f)); }

}  // namespace egg
