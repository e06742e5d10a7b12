/*
 * Copies a rectangle of the default framebuffer into memory as RGBA bytes, which can be sampled by
 * pixel, NDC or canvas position, or written to a PNG. Rows stay bottom up as GL returns them, so y
 * grows upward in the lookups; the flip happens while the PNG is written. A picture without area
 * samples as transparent black and is not written.
 */
#include "platform/gl/screenshot.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/gl/gl_api.hpp"

namespace egg {

vec4 Screenshot::pixel(int x, int y) const {
  if (width <= 0 || height <= 0) return vec4(0.f);
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

// At width 100, x = 0 gives column 50 and x = 1 gives 100, which pixel() clamps to 99.
vec4 Screenshot::atNdc(float x, float y) const {
  return pixel(static_cast<int>(std::floor((x * 0.5f + 0.5f) * static_cast<float>(width))),
               static_cast<int>(std::floor((y * 0.5f + 0.5f) * static_cast<float>(height))));
}

vec4 Screenshot::atCanvas(float x, float y) const { return atNdc(x / 1080.f * 2.f - 1.f, y / 1920.f * 2.f - 1.f); }

bool Screenshot::writePng(const std::string& path, std::string* error) const {
  if (width <= 0 || height <= 0) {
    if (error) *error = "nothing was drawn to write to '" + path + "'";
    return false;
  }
  stbi_flip_vertically_on_write(1);  // GL's rows run bottom up
  const int ok = stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
  // The flip flag is global to stb, so it is cleared for other writers, also after a failed write.
  stbi_flip_vertically_on_write(0);
  if (!ok) {
    if (error) *error = "cannot write the picture '" + path + "'";
    return false;
  }
  return true;
}

Screenshot readFrame(const Viewport& rect) {
  Screenshot s;
  if (rect.width <= 0 || rect.height <= 0 || !gl.ReadPixels) return s;
  s.width = rect.width;
  s.height = rect.height;
  s.rgba.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4, 0);
  // This read binding and the pack alignment stay set after the call.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, s.rgba.data());
  // The window may keep no alpha: the picture is opaque either way.
  for (size_t i = 3; i < s.rgba.size(); i += 4) s.rgba[i] = 255;
  return s;
}

}  // namespace egg
