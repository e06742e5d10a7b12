// Patterns as a material's texture paints them: two colours that both show, edges that meet
// around the seam, and a library that keeps one pattern a name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/render/pattern_library.hpp"

namespace egg {
namespace {

constexpr int kSize = 64;

// The share of texels that are mostly ink.
float inkShare(const std::vector<uint8_t>& px, const Pattern& p) {
  int ink = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    const vec3 c(px[i] / 255.f, px[i + 1] / 255.f, px[i + 2] / 255.f);
    if (glm::length(c - p.ink) < glm::length(c - p.ground)) ++ink;
  }
  return static_cast<float>(ink) / static_cast<float>(kSize * kSize);
}

// Mean colour step between two columns of texels.
float columnStep(const std::vector<uint8_t>& px, int a, int b) {
  long sum = 0;
  for (int y = 0; y < kSize; ++y)
    for (int k = 0; k < 3; ++k)
      sum += std::abs(px[static_cast<size_t>((y * kSize + a) * 4 + k)] -
                      px[static_cast<size_t>((y * kSize + b) * 4 + k)]);
  return static_cast<float>(sum) / static_cast<float>(kSize * 3);
}

struct KindCase {
  PatternKind kind;
  const char* name;
  int across, up;
  float size;
};

class PatternKinds : public ::testing::TestWithParam<KindCase> {
protected:
  Pattern pattern() const {
    const KindCase& c = GetParam();
    return {c.kind, vec3(0.9f, 0.85f, 0.2f), vec3(0.1f, 0.2f, 0.7f), c.across, c.up, c.size};
  }
};

TEST_P(PatternKinds, ShowBothColoursAndNothingElse) {
  const Pattern p = pattern();
  const auto px = paintPattern(p, kSize);
  ASSERT_EQ(px.size(), static_cast<size_t>(kSize * kSize * 4));
  const float share = inkShare(px, p);
  EXPECT_GT(share, 0.05f) << "the motif hardly shows";
  EXPECT_LT(share, 0.95f) << "the ground hardly shows";
  // Every texel lies between the two colours (a blend at the edges), opaque.
  for (size_t i = 0; i < px.size(); i += 4) {
    const vec3 c(px[i] / 255.f, px[i + 1] / 255.f, px[i + 2] / 255.f);
    const vec3 d = p.ink - p.ground;
    const float t = glm::dot(c - p.ground, d) / glm::dot(d, d);
    ASSERT_LT(glm::length(p.ground + d * glm::clamp(t, 0.f, 1.f) - c), 0.02f) << "texel " << i / 4;
    ASSERT_EQ(px[i + 3], 255);
  }
}

TEST_P(PatternKinds, MeetsItselfAcrossTheSeamAround) {
  // The egg's picture wraps around it: the last column must run on into the first as any two
  // neighbouring columns do, or a seam shows down the egg's side.
  const auto px = paintPattern(pattern(), kSize);
  float worstInside = 0.f;
  for (int x = 0; x + 1 < kSize; ++x) worstInside = std::max(worstInside, columnStep(px, x, x + 1));
  EXPECT_LE(columnStep(px, kSize - 1, 0), worstInside + 1.f);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PatternKinds,
    ::testing::Values(
        KindCase{PatternKind::Speckles, "Speckles", 12, 8, 0.55f}, KindCase{PatternKind::Spots, "Spots", 6, 4, 0.5f},
        KindCase{PatternKind::Stripes, "Stripes", 1, 6, 0.4f}, KindCase{PatternKind::Bars, "Bars", 10, 1, 0.22f},
        KindCase{PatternKind::Diagonal, "Diagonal", 4, 4, 0.4f}, KindCase{PatternKind::Zigzag, "Zigzag", 8, 5, 0.5f},
        KindCase{PatternKind::Checks, "Checks", 8, 6, 1.f}, KindCase{PatternKind::Stars, "Stars", 6, 4, 0.8f},
        KindCase{PatternKind::Hearts, "Hearts", 6, 4, 0.7f}, KindCase{PatternKind::Diamonds, "Diamonds", 6, 4, 0.8f},
        KindCase{PatternKind::Waves, "Waves", 3, 5, 0.3f}, KindCase{PatternKind::Flames, "Flames", 5, 1, 0.55f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatternInk, MotifsSitWhereTheirCellsSay) {
  // A spot fills its cell's centre and leaves the corners; a chequerboard alternates cells.
  const Pattern spots{PatternKind::Spots, vec3(1.f), vec3(0.f), 4, 4, 0.5f};
  EXPECT_EQ(patternInk(spots, 0.125f, 0.125f), 1.f);
  EXPECT_EQ(patternInk(spots, 0.01f, 0.01f), 0.f);
  // Every other row is half a cell along.
  EXPECT_EQ(patternInk(spots, 0.25f, 0.375f), 1.f);
  EXPECT_EQ(patternInk(spots, 0.125f, 0.375f), 0.f);
  const Pattern checks{PatternKind::Checks, vec3(1.f), vec3(0.f), 2, 2, 1.f};
  EXPECT_EQ(patternInk(checks, 0.25f, 0.25f), 1.f);
  EXPECT_EQ(patternInk(checks, 0.75f, 0.25f), 0.f);
  EXPECT_EQ(patternInk(checks, 0.75f, 0.75f), 1.f);
}

TEST(PatternLibrary, KeepsOnePatternANameAndKnowsNoOther) {
  PatternLibrary& lib = PatternLibrary::instance();
  lib.add("testPatternLibrary", {PatternKind::Stripes, vec3(1.f), vec3(0.f), 1, 3, 0.5f});
  lib.add("testPatternLibrary", {PatternKind::Stars, vec3(1.f), vec3(0.f), 5, 3, 0.5f});
  auto found = lib.find("testPatternLibrary");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, PatternKind::Stars);
  EXPECT_EQ(found->across, 5);
  int named = 0;
  for (const auto& n : lib.names()) named += n == "testPatternLibrary";
  EXPECT_EQ(named, 1);
  EXPECT_FALSE(lib.find("testPatternLibraryNot"));
  EXPECT_FALSE(lib.find(""));
}

}  // namespace
}  // namespace egg
