/*
 * Fits a 1080 x 1920 portrait box into a drawable area, and maps window points to canvas
 * coordinates within such a box.
 */
#include "platform/core/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace egg {

Viewport fitPortrait(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, std::max(w, 0), std::max(h, 0)};
  // Width over height of the canvas; compare in integers scaled by 1080 * 1920 to avoid drift.
  if (static_cast<long long>(w) * 1920 > static_cast<long long>(h) * 1080) {
    // Too wide: full height with bars at the sides. 1920 x 1080 gives 607.5, rounded to 608, at x
    // = 656.
    const int vw = static_cast<int>(std::lround(h * 1080.0 / 1920.0));
    return {(w - vw) / 2, 0, vw, h};
  }
  const int vh = static_cast<int>(std::lround(w * 1920.0 / 1080.0));
  return {0, (h - vh) / 2, w, vh};
}

vec2 CanvasMapping::fromWindowPoint(float x, float yFromTop) const {
  const float sx = windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.f;
  const float sy = windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.f;
  // To pixels, then y is flipped: the window counts from the top, the view from the bottom.
  const float px = x * sx, pyUp = drawableSize.y - yFromTop * sy;
  const float vw = view.width > 0 ? static_cast<float>(view.width) : 1.f;
  const float vh = view.height > 0 ? static_cast<float>(view.height) : 1.f;
  return {(px - static_cast<float>(view.x)) / vw * 1080.f, (pyUp - static_cast<float>(view.y)) / vh * 1920.f};
}

}  // namespace egg
