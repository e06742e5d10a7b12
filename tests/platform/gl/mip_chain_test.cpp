#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gl/mip_chain.hpp"

namespace egg {
namespace {

TEST(MipChain, EachLevelHalvesDownToOneTexel) {
  const std::vector<uint8_t> base(1024 * 512, 7);
  const auto levels = mipLevelsBelow(base.data(), 1024, 512, 1);
  ASSERT_EQ(levels.size(), 10u);  // 512x256 ... 2x1, 1x1
  int w = 1024, h = 512;
  for (const MipLevel& l : levels) {
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    EXPECT_EQ(l.width, w);
    EXPECT_EQ(l.height, h);
    ASSERT_EQ(l.texels.size(), static_cast<size_t>(w * h));
    for (uint8_t t : l.texels) EXPECT_EQ(t, 7);  // a flat picture stays flat
  }
  EXPECT_EQ(levels.back().width, 1);
  EXPECT_EQ(levels.back().height, 1);
}

TEST(MipChain, ATexelIsTheRoundedMeanOfWhatItCoversChannelByChannel) {
  // 4x2 RGBA: the left 2x2 block and the right one, each channel its own values.
  const uint8_t px[4 * 2 * 4] = {
      0, 10, 200, 255, 1, 20, 200, 255, 100, 0, 0, 0, 200, 0, 0, 0,
      2, 30, 200, 255, 2, 41, 201, 255, 100, 0, 0, 0, 201, 0, 0, 1,
  };
  const auto levels = mipLevelsBelow(px, 4, 2, 4);
  ASSERT_EQ(levels.size(), 2u);
  ASSERT_EQ(levels[0].width, 2);
  ASSERT_EQ(levels[0].height, 1);
  const std::vector<uint8_t> want = {1, 25, 200, 255, 150, 0, 0, 0};  // (0+1+2+2)/4 = 1.25, (10+20+30+41)/4 = 25.25 ...
  EXPECT_EQ(levels[0].texels, want);
  ASSERT_EQ(levels[1].width, 1);
  const std::vector<uint8_t> last = {76, 13, 100, 128};  // (1+150)/2 = 75.5 rounds up
  EXPECT_EQ(levels[1].texels, last);
}

TEST(MipChain, AnOddEdgeFoldsIntoTheLastTexelInsteadOfBeingDropped) {
  // 3x1: the last texel of the next level covers texels 0..2 (two would drop the bright one).
  const uint8_t px[3] = {0, 0, 255};
  const auto levels = mipLevelsBelow(px, 3, 1, 1);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].width, 1);
  EXPECT_EQ(levels[0].height, 1);
  EXPECT_EQ(levels[0].texels, std::vector<uint8_t>{85});
}

TEST(MipChain, NothingBelowASingleTexelOrAnEmptyPicture) {
  const uint8_t one = 9;
  EXPECT_TRUE(mipLevelsBelow(&one, 1, 1, 1).empty());
  EXPECT_TRUE(mipLevelsBelow(nullptr, 4, 4, 1).empty());
  EXPECT_TRUE(mipLevelsBelow(&one, 0, 4, 1).empty());
}

}  // namespace
}  // namespace egg
