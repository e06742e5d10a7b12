#pragma once
#include <array>

#include "platform/core/math.hpp"
#include "platform/core/viewport.hpp"

namespace egg {

// The drawable pixels of `view` that a box of the canvas (reference pixels, 1080 x 1920 over the
// view) paints whole, keeping a pixel clear of its edge; zero width when there are none.
Viewport pixelsWithin(const Viewport& view, vec2 canvasMin, vec2 canvasMax);

// The parts of `area` around `hole`, as scissor boxes: below it and above it across the whole
// width, then beside it on its left and right. Empty parts are left out; returns how many.
int bandsAround(const Viewport& area, const Viewport& hole, std::array<Viewport, 4>& bands);

}  // namespace egg
