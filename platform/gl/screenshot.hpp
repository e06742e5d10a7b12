#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/viewport.hpp"

namespace egg {

// Pixels read back from the frame: RGBA8, rows from the bottom up as GL reads them.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  // Colour 0..1 at (x, y) counted from the bottom left; clamped to the picture.
  vec4 pixel(int x, int y) const;
  // The pixel under a point in normalised device coordinates (-1..1 across the picture).
  vec4 atNdc(float x, float y) const;
  // The pixel under a canvas point (reference pixels 1080 x 1920 over the picture).
  vec4 atCanvas(float x, float y) const;

  // Writes a PNG (top row first, as image viewers expect); false with the reason in error.
  bool writePng(const std::string& path, std::string* error) const;
};

// Reads the given rectangle of the frame being drawn (the back buffer, before the swap).
Screenshot readFrame(const Viewport& rect);

}  // namespace egg
