#pragma once
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/gl/mip_chain.hpp"

namespace egg {

// One glyph's rectangle in text space (y up, units of the font size) and in the atlas.
struct GlyphQuad {
  vec2 min, max;      // bottom-left, top-right
  vec2 uvMin, uvMax;  // atlas coordinates of min and max
};

// A TrueType font baked once into a single-channel bitmap (Latin-1 and Latin Extended-A, at a
// fixed pixel height)
// and the layout of text lines with it.
class FontAtlas {
public:
  static constexpr float kBakePixels = 64.f;
  static constexpr int kFirstChar = 32, kCharCount = 352;  // ' ' to U+017F: Latin-1 and Latin Extended-A
  // The atlas's height is a multiple of this: its mip levels down to 1/128 halve whole rows.
  static constexpr int kCropRows = 128;

  // Reads and bakes the font; false with the reason in error.
  bool load(const std::string& ttfPath, std::string* error);
  bool loaded() const { return width_ > 0; }

  // Quads for `utf8` at `fontSize` (pixel height of a line), each line centred horizontally and
  // the block centred vertically on (0, 0). Characters past Latin Extended-A draw as '?'. Returns the
  // block's size.
  vec2 layout(std::string_view utf8, float fontSize, std::vector<GlyphQuad>& out) const;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& bitmap() const { return bitmap_; }
  // Once the bitmap is in a texture only the glyph metrics are needed.
  void releaseBitmap() { std::vector<uint8_t>().swap(bitmap_); }

  // Reads and bakes on a worker thread, mipmap levels included, so the bake overlaps whatever the
  // caller does meanwhile (opening the window and its GL context); the result's error says why
  // an atlas is empty.
  struct Result;
  static std::future<Result> loadInBackground(std::string ttfPath);

private:
  struct Baked {
    float x0, y0, x1, y1;  // atlas pixels
    float xoff, yoff, advance;
  };
  std::vector<uint8_t> bitmap_;
  std::vector<Baked> chars_;
  int width_ = 0, height_ = 0;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // baked pixels
};

// The height an atlas baked into `bakedHeight` rows is kept at, given the first row no glyph
// reaches.
int croppedAtlasHeight(int firstUnusedRow, int bakedHeight);

struct FontAtlas::Result {
  FontAtlas atlas;
  std::vector<MipLevel> mips;  // the bitmap's smaller levels
  std::string error;
};

}  // namespace egg
