#include "platform/gl/font_atlas.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>

#include "platform/data/asset_reader.hpp"

#include "platform/core/background_work.hpp"

namespace egg {

namespace {
// Next code point of UTF-8 text; a malformed byte reads as itself so nothing is skipped silently.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
  if (extra == 0 || i + static_cast<size_t>(extra) > s.size()) return b;
  uint32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}
}  // namespace

// The rows below the last glyph are blank: the texture (one copy, in the driver) stops at a
// multiple of kCropRows past them, so every mip level a text is drawn at holds the same texels
// as the full height's.
int croppedAtlasHeight(int firstUnusedRow, int bakedHeight) {
  const int rows = std::max(firstUnusedRow, 1);
  const int cropped = (rows + FontAtlas::kCropRows - 1) / FontAtlas::kCropRows * FontAtlas::kCropRows;
  return std::min(cropped, bakedHeight);
}

bool FontAtlas::load(const std::string& ttfPath, std::string* error) {
  width_ = height_ = 0;
  bitmap_.clear();
  std::string bytes, why;
  if (!readAsset(ttfPath, bytes, &why)) {
    if (error) *error = "cannot read the font: " + why;
    return false;
  }
  std::vector<unsigned char> ttf(bytes.begin(), bytes.end());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    if (error) *error = "'" + ttfPath + "' is not a TrueType font";
    return false;
  }
  std::vector<stbtt_bakedchar> baked(kCharCount);
  for (int h : {512, 1024, 2048}) {
    bitmap_.assign(static_cast<size_t>(1024 * h), 0);
    const int firstUnusedRow = stbtt_BakeFontBitmap(ttf.data(), 0, kBakePixels, bitmap_.data(), 1024, h, kFirstChar,
                                                    kCharCount, baked.data());
    if (firstUnusedRow > 0) {
      width_ = 1024;
      height_ = croppedAtlasHeight(firstUnusedRow, h);
      bitmap_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
      bitmap_.shrink_to_fit();
      break;
    }
    bitmap_.clear();
  }
  if (bitmap_.empty()) {
    if (error) *error = "the font '" + ttfPath + "' does not fit its atlas";
    return false;
  }
  chars_.clear();
  for (const auto& b : baked)
    chars_.push_back({b.x0 * 1.f, b.y0 * 1.f, b.x1 * 1.f, b.y1 * 1.f, b.xoff, b.yoff, b.xadvance});
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
  ascent_ = asc * scale;
  descent_ = desc * scale;
  lineGap_ = gap * scale;
  return true;
}

std::future<FontAtlas::Result> FontAtlas::loadInBackground(std::string ttfPath) {
  return startBackgroundWork([path = std::move(ttfPath)] {
    Result r;
    if (r.atlas.load(path, &r.error))
      r.mips = mipLevelsBelow(r.atlas.bitmap().data(), r.atlas.width(), r.atlas.height(), 1);
    return r;
  });
}

vec2 FontAtlas::layout(std::string_view utf8, float fontSize, std::vector<GlyphQuad>& out) const {
  if (!loaded() || fontSize <= 0) return vec2(0.f);
  const float s = fontSize / kBakePixels;
  const float lineHeight = (ascent_ - descent_ + lineGap_) * s;

  // Lines left-aligned at x = 0 with the first baseline at y = 0 (y up), centred afterwards.
  std::vector<std::pair<size_t, float>> lines;  // first quad of the line, its width
  lines.emplace_back(out.size(), 0.f);
  float x = 0, baseline = 0;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = nextCodePoint(utf8, i);
    if (cp == '\n') {
      lines.back().second = x;
      baseline -= lineHeight;
      x = 0;
      lines.emplace_back(out.size(), 0.f);
      continue;
    }
    if (cp < 32) continue;  // other control characters (a label's "\b", say) take no room and draw nothing
    if (cp < kFirstChar || cp >= static_cast<uint32_t>(kFirstChar + kCharCount)) cp = '?';
    const Baked& b = chars_[cp - kFirstChar];
    if (b.x1 > b.x0) {
      GlyphQuad q;
      q.min = vec2(x + b.xoff * s, baseline - (b.yoff + (b.y1 - b.y0)) * s);
      q.max = vec2(x + (b.xoff + (b.x1 - b.x0)) * s, baseline - b.yoff * s);
      q.uvMin = vec2(b.x0 / static_cast<float>(width_), b.y1 / static_cast<float>(height_));
      q.uvMax = vec2(b.x1 / static_cast<float>(width_), b.y0 / static_cast<float>(height_));
      out.push_back(q);
    }
    x += b.advance * s;
  }
  lines.back().second = x;

  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, l.second);
  const float blockHeight = lineHeight * static_cast<float>(lines.size()) - lineGap_ * s;
  // Move the block so that it is centred: the top of the first line is ascent above its baseline.
  const float top = blockHeight * 0.5f, firstBaseline = top - ascent_ * s;
  for (size_t li = 0; li < lines.size(); ++li) {
    const size_t end = li + 1 < lines.size() ? lines[li + 1].first : out.size();
    const vec2 shift(-lines[li].second * 0.5f, firstBaseline);
    for (size_t q = lines[li].first; q < end; ++q) {
      out[q].min += shift;
      out[q].max += shift;
    }
  }
  return vec2(widest, blockHeight);
}

}  // namespace egg
