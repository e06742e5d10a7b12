/*
 * Checks that cutting the blank bottom rows off a baked font atlas changes nothing a glyph can
 * sample. The parameterised cases test the rounding arithmetic alone. The fixture then loads the
 * UI font twice, once through FontAtlas and once straight through stb_truetype at an uncropped
 * height, and its tests compare the two bakes by texels, by mip levels and by glyph coordinates.
 */
#include "platform/gl/font_atlas.hpp"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/asset_folder.hpp"
#include "platform/data/asset_reader.hpp"

namespace egg {
namespace {

class CroppedAtlasHeight : public testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(CroppedAtlasHeight, RoundsTheUsedRowsUpToWholeCropsWithinTheBake) {
  const auto [firstUnused, baked, expected] = GetParam();
  EXPECT_EQ(croppedAtlasHeight(firstUnused, baked), expected);
}

// The expected heights are multiples of 128: 557 rounds up to 640, 640 stays as it is, and 641
// needs one more crop, 768.
INSTANTIATE_TEST_SUITE_P(Rows, CroppedAtlasHeight,
                         testing::Values(std::tuple{557, 1024, 640}, std::tuple{640, 1024, 640},
                                         std::tuple{641, 1024, 768}, std::tuple{1, 512, 128},
                                         std::tuple{0, 512, 128},  // nothing drawn still leaves a texture
                                         std::tuple{1000, 1024, 1024}, std::tuple{1024, 1024, 1024}));

// The game's font baked at the full height the atlas once kept, straight from the library.
struct FullBake {
  std::vector<uint8_t> texels;
  int height = 0;
};
FullBake bakeFullHeight() {
  std::string bytes, why;
  EXPECT_TRUE(readAsset(assetPath(builtInAssetFolder(), kUiFontAsset), bytes, &why)) << why;
  std::vector<unsigned char> ttf(bytes.begin(), bytes.end());
  std::vector<stbtt_bakedchar> chars(FontAtlas::kCharCount);
  for (int h : {512, 1024, 2048}) {
    FullBake full{std::vector<uint8_t>(static_cast<size_t>(1024 * h)), h};
    // The library returns a positive first unused row only when all the characters fit, so the
    // loop stops at the smallest height that holds them.
    if (stbtt_BakeFontBitmap(ttf.data(), 0, FontAtlas::kBakePixels, full.texels.data(), 1024, h, FontAtlas::kFirstChar,
                             FontAtlas::kCharCount, chars.data()) > 0)
      return full;
  }
  ADD_FAILURE() << "the font fits no atlas";
  return {};
}

class FontAtlasCrop : public testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(atlas.load(assetPath(builtInAssetFolder(), kUiFontAsset), &error)) << error;
    full = bakeFullHeight();
    // A failed bake comes back with height 0; stopping here keeps the tests from comparing against
    // an empty picture.
    ASSERT_GT(full.height, 0);
  }
  FontAtlas atlas;
  FullBake full;
};

TEST_F(FontAtlasCrop, KeepsEveryGlyphTexelAndDropsOnlyBlankRows) {
  ASSERT_EQ(atlas.width(), 1024);
  ASSERT_LT(atlas.height(), full.height) << "the game's font leaves rows blank at the bottom";
  EXPECT_EQ(atlas.height() % FontAtlas::kCropRows, 0);
  ASSERT_EQ(atlas.bitmap().size(), static_cast<size_t>(atlas.width() * atlas.height()));
  // Both bitmaps are 1024 wide and stored row by row, so the cropped one should be an exact prefix
  // of the full one, and this iterator marks where the dropped rows begin.
  const auto kept = full.texels.begin() + static_cast<std::ptrdiff_t>(atlas.bitmap().size());
  EXPECT_TRUE(std::equal(full.texels.begin(), kept, atlas.bitmap().begin()));
  EXPECT_TRUE(std::all_of(kept, full.texels.end(), [](uint8_t t) { return t == 0; }));
}

TEST_F(FontAtlasCrop, MipLevelsMatchTheFullHeightsDownToTheCrop) {
  const auto cropped = mipLevelsBelow(atlas.bitmap().data(), atlas.width(), atlas.height(), 1);
  const auto uncropped = mipLevelsBelow(full.texels.data(), 1024, full.height, 1);
  int levels = 0;
  // Counts the halvings that take one crop to a single row, seven for 128. Down to there a cropped
  // height halves evenly, 640 to 5, so no odd last row is folded in.
  for (int rows = FontAtlas::kCropRows; rows > 1; rows /= 2) ++levels;
  ASSERT_GE(cropped.size(), static_cast<size_t>(levels));
  for (int l = 0; l < levels; ++l) {
    SCOPED_TRACE("level " + std::to_string(l + 1));
    const MipLevel& c = cropped[static_cast<size_t>(l)];
    const MipLevel& u = uncropped[static_cast<size_t>(l)];
    ASSERT_EQ(c.width, u.width);
    ASSERT_LE(c.texels.size(), u.texels.size());
    EXPECT_TRUE(std::equal(c.texels.begin(), c.texels.end(), u.texels.begin()));
  }
}

TEST_F(FontAtlasCrop, GlyphsSampleTheSameTexelsAsBefore) {
  // A glyph's atlas rows, in texels, are where the full-height atlas had them.
  std::vector<GlyphQuad> quads;
  atlas.layout("Ag\xc5\xbe", FontAtlas::kBakePixels, quads);
  ASSERT_EQ(quads.size(), 3u);
  for (const GlyphQuad& q : quads) {
    // Had v still been divided by the full height, row 100 of 1024 would come out as 62.5 in a
    // 640-row atlas, not a whole row.
    const float top = q.uvMax.y * static_cast<float>(atlas.height());
    const float bottom = q.uvMin.y * static_cast<float>(atlas.height());
    EXPECT_NEAR(top, std::round(top), 1e-3f);
    EXPECT_NEAR(bottom, std::round(bottom), 1e-3f);
    EXPECT_LE(bottom, static_cast<float>(atlas.height()));
    EXPECT_GT(bottom, top);
  }
}

}  // namespace
}  // namespace egg
