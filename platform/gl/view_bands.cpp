/*
 * Works out pixel rectangles for skipping what a canvas box covers. pixelsWithin() turns the box
 * into whole pixels of a view, and bandsAround() splits an area into the strips left around such a
 * hole.
 */
#include "platform/gl/view_bands.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_layout.hpp"

namespace egg {

// In a 540 x 960 view at the origin, the box (100, 200) to (300, 400) spans pixels 50..150 by
// 100..200 and yields {51, 101, 98, 98}.
Viewport pixelsWithin(const Viewport& view, vec2 canvasMin, vec2 canvasMax) {
  const vec2 perUnit = vec2(static_cast<float>(view.width), static_cast<float>(view.height)) / kCanvasSize;
  const vec2 origin(static_cast<float>(view.x), static_cast<float>(view.y));
  const vec2 lo = origin + canvasMin * perUnit, hi = origin + canvasMax * perUnit;
  // A pixel clear of each edge: the edge pixels blend, and rounding must never reach them.
  const int x0 = std::max(view.x, static_cast<int>(std::ceil(lo.x)) + 1);
  const int y0 = std::max(view.y, static_cast<int>(std::ceil(lo.y)) + 1);
  const int x1 = std::min(view.x + view.width, static_cast<int>(std::floor(hi.x)) - 1);
  const int y1 = std::min(view.y + view.height, static_cast<int>(std::floor(hi.y)) - 1);
  if (x1 <= x0 || y1 <= y0) return {view.x, view.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

int bandsAround(const Viewport& area, const Viewport& hole, std::array<Viewport, 4>& bands) {
  // Clamping keeps a hole that sticks out from producing bands beyond the area.
  const int ax1 = area.x + area.width, ay1 = area.y + area.height;
  const int hx0 = std::clamp(hole.x, area.x, ax1), hx1 = std::clamp(hole.x + hole.width, area.x, ax1);
  const int hy0 = std::clamp(hole.y, area.y, ay1), hy1 = std::clamp(hole.y + hole.height, area.y, ay1);
  int n = 0;
  auto add = [&](int x0, int y0, int x1, int y1) {
    if (x1 > x0 && y1 > y0) bands[static_cast<size_t>(n++)] = {x0, y0, x1 - x0, y1 - y0};
  };
  // The hole misses the area, which stays whole.
  if (hx1 <= hx0 || hy1 <= hy0) {
    add(area.x, area.y, ax1, ay1);
    return n;
  }
  // For a 100 x 100 area and a 40 x 50 hole at (20, 30): 3000 + 2000 + 1000 + 2000 pixels, none
  // covered twice.
  add(area.x, area.y, ax1, hy0);
  add(area.x, hy1, ax1, ay1);
  add(area.x, hy0, hx0, hy1);
  add(hx1, hy0, ax1, hy1);
  return n;
}

}  // namespace egg
