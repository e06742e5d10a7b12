// What an upright cylinder hides from an eye: boxes decided by their corners in the top view and
// by the heights the cylinder (or a stack of them) spans.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/render/occluder.hpp"
#include "platform/render/render_world.hpp"

namespace egg {
namespace {

struct HideCase {
  const char* what;
  vec3 centre, half;
  bool hidden;
};

// A cylinder of radius 2 from y 0 to 10 on the axis through the origin, the eye at z 10, y 5:
// the tangent points lie at z 0.4, x +-1.96, so the shadow cone widens by 0.2 a unit behind them.
class CylinderHides : public ::testing::TestWithParam<HideCase> {
protected:
  void SetUp() override {
    const UprightCylinder core{vec2(0.f), 2.f, 0.f, 10.f};
    view.reset(eye, std::span<const UprightCylinder>(&core, 1));
  }
  vec3 eye{0.f, 5.f, 10.f};
  OcclusionView view;
};

TEST_P(CylinderHides, DecidesByEveryCornerAndTheHeightsSpanned) {
  const HideCase& c = GetParam();
  EXPECT_EQ(view.hides(Bounds::around(c.centre, c.half)), c.hidden) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CylinderHides,
    ::testing::Values(HideCase{"straight behind", vec3(0, 5, -4), vec3(0.5f), true},
                      HideCase{"behind, near the edge of the cone", vec3(2.2f, 5, -4), vec3(0.3f), true},
                      HideCase{"behind, one corner out of the cone", vec3(2.6f, 5, -4), vec3(0.3f), false},
                      HideCase{"beside the cylinder", vec3(3.5f, 5, 0), vec3(0.5f), false},
                      HideCase{"in front", vec3(0, 5, 4), vec3(0.5f), false},
                      HideCase{"in the cone before the chord, off the disc", vec3(1.5f, 5, 1.5f), vec3(0.05f), false},
                      HideCase{"behind, reaching above the top", vec3(0, 9.8f, -4), vec3(0.5f), false},
                      HideCase{"behind, reaching below the bottom", vec3(0, 0.2f, -4), vec3(0.5f), false},
                      HideCase{"wider than the shadow", vec3(0, 5, -4), vec3(4.f, 0.5f, 0.5f), false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(OcclusionView, HidesNothingFromAnEyeOutsideItsHeightsOrInsideIt) {
  const UprightCylinder core{vec2(0.f), 2.f, 0.f, 10.f};
  const Bounds behind = Bounds::around(vec3(0, 5, -4), vec3(0.5f));
  OcclusionView view;
  for (const vec3& eye : {vec3(0, 12, 10), vec3(0, -1, 10), vec3(0.5f, 5, 0)}) {
    view.reset(eye, std::span<const UprightCylinder>(&core, 1));
    EXPECT_FALSE(view.hides(behind)) << "eye at " << eye.x << ", " << eye.y << ", " << eye.z;
  }
}

TEST(OcclusionView, AStackOnOneAxisHidesAcrossItsPiecesAndAGapBreaksIt) {
  const Bounds highBehind = Bounds::around(vec3(0, 13, -4), vec3(0.5f));
  OcclusionView view;
  // The eye beside the lowest piece, the box behind the third: hidden only through the stack.
  const UprightCylinder stack[] = {
      {vec2(0.f), 2.f, 10.f, 15.f}, {vec2(0.f), 2.f, 0.f, 5.f}, {vec2(0.f), 2.f, 5.f, 10.f}};
  view.reset(vec3(0, 3, 30), stack);
  EXPECT_TRUE(view.hides(highBehind));
  const UprightCylinder gap[] = {{vec2(0.f), 2.f, 0.f, 5.f}, {vec2(0.f), 2.f, 5.5f, 15.f}};
  view.reset(vec3(0, 3, 30), gap);
  EXPECT_FALSE(view.hides(highBehind));
  const UprightCylinder apart[] = {{vec2(0.f), 2.f, 0.f, 5.f}, {vec2(0.1f, 0.f), 2.f, 5.f, 15.f}};
  view.reset(vec3(0, 3, 30), apart);
  EXPECT_FALSE(view.hides(highBehind)) << "cylinders on different axes merged";
}

TEST(Occluder, RegistersWhileEnabledAndTakesItsObjectsPlaceAndScale) {
  registerPlatformComponents();
  Engine e;
  RenderWorld world{e.scene};
  GameObject& g = e.scene.createObject("Core");
  g.transform().setPosition(vec3(1, 4, 2));
  g.transform().setLocalScale(vec3(2, 3, 2));
  auto& o = g.addComponent<Occluder>();
  o.radius = 1.5f;
  o.height = 2.f;
  e.frame(1.0 / 60);
  ASSERT_EQ(world.occluders().size(), 1u);
  const UprightCylinder s = o.shape();
  EXPECT_EQ(s.axis, vec2(1, 2));
  EXPECT_FLOAT_EQ(s.radius, 3.f);
  EXPECT_FLOAT_EQ(s.bottom, 1.f);
  EXPECT_FLOAT_EQ(s.top, 7.f);
  o.setEnabled(false);
  EXPECT_TRUE(world.occluders().empty());
}

}  // namespace
}  // namespace egg
