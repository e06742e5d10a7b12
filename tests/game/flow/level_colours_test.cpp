// Each level's colours on the real game scene: told apart at a glance, shown from the start,
// blended into when the egg reaches a level, reached in full, and worn by the platforms, the
// tower and the run camera's sky.
#include <gtest/gtest.h>

#include "game/flow/level_colours.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_world.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

float gap(const vec3& a, const vec3& b) { return glm::length(a - b); }

// The colour drawn by the first shared renderer of a material, as the renderer reads it.
vec3 drawn(test::GameHarness& h, const std::string& material) {
  for (Renderer* r : h.engine().render()->renderers())
    if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && !mr->hasOwnMaterial() && mr->materialName == material)
      return vec3(mr->drawnMaterial().color());
  ADD_FAILURE() << "no renderer wears " << material;
  return vec3(-1.f);
}

class LevelColoursInGame : public ::testing::Test {
protected:
  void SetUp() override {
    h.options.calls = {{0.4, "LevelManager", "GameReady"}, {0.5, "LevelManager", "GameStart"}};
    h.start();
    h.advance(0.6);
    colours = &h.one<LevelColours>();
    manager = &h.one<LevelManager>();
    ASSERT_TRUE(colours->camera);
  }
  // What the scene shows now, read from the renderers and the camera, not the component.
  LevelColours::Palette seen() {
    return {drawn(h, colours->platformMaterial), drawn(h, colours->towerMaterial),
            vec3(colours->camera->backgroundColor)};
  }
  test::GameHarness h;
  LevelColours* colours = nullptr;
  LevelManager* manager = nullptr;
};

TEST_F(LevelColoursInGame, EveryLevelHasItsOwnPlatformsAndSky) {
  ASSERT_EQ(colours->levels(), 5);
  for (int a = 1; a <= 5; ++a)
    for (int b = a + 1; b <= 5; ++b) {
      const auto pa = colours->palette(a), pb = colours->palette(b);
      EXPECT_GT(gap(pa.platform, pb.platform), 0.25f) << "platforms of levels " << a << " and " << b;
      EXPECT_GT(gap(pa.sky, pb.sky), 0.12f) << "skies of levels " << a << " and " << b;
    }
}

TEST_F(LevelColoursInGame, ARunStartsInTheFirstLevelsColours) {
  const auto want = colours->palette(1);
  const auto now = seen();
  EXPECT_LT(gap(now.platform, want.platform), 1e-4f);
  EXPECT_LT(gap(now.tower, want.tower), 1e-4f);
  EXPECT_LT(gap(now.sky, want.sky), 1e-4f);
}

struct LevelCase {
  int level;
  int piecesSpawned;  // what brings the egg to that level
};

class LevelColoursReached : public LevelColoursInGame, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelColoursReached, BlendFromTheLevelBeforeEndsInTheLevelsOwnColours) {
  const LevelCase c = GetParam();
  const auto from = colours->palette(1), to = colours->palette(c.level);
  manager->totalTowersSpawned = c.piecesSpawned;
  h.advance(colours->blendSeconds * 0.5);
  ASSERT_EQ(manager->playerInLevel, c.level);
  // Part way: neither the old colours nor the new, and between them.
  const auto mid = seen();
  EXPECT_GT(gap(mid.platform, from.platform), 0.05f) << "the blend has not begun";
  EXPECT_GT(gap(mid.platform, to.platform), 0.05f) << "a jump cut instead of a blend";
  EXPECT_LT(gap(mid.platform, from.platform) + gap(mid.platform, to.platform), gap(from.platform, to.platform) * 1.01f);
  EXPECT_GT(gap(mid.sky, from.sky), 0.01f);

  h.advance(colours->blendSeconds * 0.6);
  const auto end = seen();
  EXPECT_LT(gap(end.platform, to.platform), 1e-4f);
  EXPECT_LT(gap(end.tower, to.tower), 1e-4f);
  EXPECT_LT(gap(end.sky, to.sky), 1e-4f);

  // A reset brings the first level back, blended as well.
  manager->totalTowersSpawned = 0;
  h.advance(colours->blendSeconds * 1.1);
  EXPECT_LT(gap(seen().platform, from.platform), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelColoursReached,
                         ::testing::Values(LevelCase{2, 30}, LevelCase{3, 40}, LevelCase{4, 50}, LevelCase{5, 70}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(LevelColoursInGame, ALevelReachedMidBlendIsBlendedIntoFromWhereTheColoursWere) {
  manager->totalTowersSpawned = 30;
  h.advance(colours->blendSeconds * 0.4);
  const auto partWay = seen();
  manager->totalTowersSpawned = 40;
  h.frames(1);
  const auto next = seen();
  EXPECT_LT(gap(next.platform, partWay.platform), 0.05f) << "the colours jumped when the level changed mid-blend";
  h.advance(colours->blendSeconds * 1.1);
  EXPECT_LT(gap(seen().platform, colours->palette(3).platform), 1e-4f);
}

}  // namespace
}  // namespace egg
