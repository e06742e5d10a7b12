#pragma once
#include "platform/core/math.hpp"

namespace egg {

// A rectangle of drawable pixels, origin at the bottom left as GL counts them.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// The game's view: the largest portrait (1080 x 1920) box centred in the drawable area; a
// landscape window gets bars at its sides.
Viewport fitPortrait(int drawableWidth, int drawableHeight);

// From window positions to canvas reference pixels (origin bottom left, 1080 x 1920 over the
// view). Window points may differ from drawable pixels on high-DPI screens.
struct CanvasMapping {
  vec2 windowSize{1.f};    // points, as mouse events count them
  vec2 drawableSize{1.f};  // pixels
  Viewport view;

  vec2 fromWindowPoint(float x, float yFromTop) const;
  // Touch positions come as 0..1 of the window.
  vec2 fromNormalized(float nx, float nyFromTop) const {
    return fromWindowPoint(nx * windowSize.x, nyFromTop * windowSize.y);
  }
};

}  // namespace egg
