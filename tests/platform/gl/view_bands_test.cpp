// The scissor bands around a hole in the view, and the pixels a canvas box paints whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl/view_bands.hpp"

namespace egg {
namespace {

struct BandCase {
  const char* name;
  Viewport hole;
  int bands;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class ViewBands : public ::testing::TestWithParam<BandCase> {};

// The bands and the hole (within the area) cover every pixel of the area exactly once.
TEST_P(ViewBands, TileTheAreaAroundTheHoleOnce) {
  const BandCase& c = GetParam();
  const Viewport area{10, 20, 60, 40};
  std::array<Viewport, 4> bands{};
  const int n = bandsAround(area, c.hole, bands);
  EXPECT_EQ(n, c.bands);
  auto inside = [](const Viewport& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  };
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 90; ++x) {
      int hits = 0;
      for (int i = 0; i < n; ++i) hits += inside(bands[static_cast<size_t>(i)], x, y) ? 1 : 0;
      const int want = inside(area, x, y) && !inside(c.hole, x, y) ? 1 : 0;
      ASSERT_EQ(hits, want) << "pixel " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holes, ViewBands,
    ::testing::Values(
        BandCase{"InTheMiddle", {30, 30, 20, 10}, 4}, BandCase{"AcrossTheWholeWidth", {10, 30, 60, 10}, 2},
        BandCase{"AtTheBottomLeftCorner", {10, 20, 15, 15}, 2}, BandCase{"ReachingOutOfTheArea", {0, 50, 200, 100}, 1},
        BandCase{"OverTheWholeArea", {0, 0, 100, 100}, 0}, BandCase{"OutsideTheArea", {100, 100, 5, 5}, 1},
        BandCase{"Empty", {30, 30, 0, 10}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelsWithin, KeepAPixelClearOfTheBoxsEdgesInTheViewsPixels) {
  // Half the canvas's reference size, moved off the drawable's corner: two canvas pixels a pixel.
  const Viewport view{100, 50, 540, 960};
  const Viewport px = pixelsWithin(view, vec2(100, 200), vec2(981, 1001));
  EXPECT_EQ(px.x, 100 + 50 + 1);
  EXPECT_EQ(px.y, 50 + 100 + 1);
  EXPECT_EQ(px.x + px.width, 100 + 490 - 1) << "490.5 rounds in, then a pixel more";
  EXPECT_EQ(px.y + px.height, 50 + 500 - 1);

  const Viewport whole = pixelsWithin(view, vec2(-500), vec2(5000));
  EXPECT_EQ(whole, view) << "clipped to the view";
  EXPECT_EQ(pixelsWithin(view, vec2(100), vec2(103)).width, 0) << "too thin to paint a pixel whole";
}

}  // namespace
}  // namespace egg
