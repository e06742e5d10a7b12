// The egg's blob shadow on real physics: laid on the first surface straight below, fading and
// shrinking with height, gone with nothing below; and on the real scene, under the egg in a run.
#include <gtest/gtest.h>

#include "game/flow/level_manager.hpp"
#include "game/game_components.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/ground_shadow.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/blob_shadow.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

constexpr float kTop = 0.15f;   // top of the floor slab, centred at 0 and 0.3 thick
constexpr double kStep = 0.05;  // a frame long enough to hold a physics step

// Two slabs, one over the other, a wall-free gap beside them, and an egg-sized body carrying the
// shadow: the ray starts inside the body's own collider, which must not stop it.
class ShadowOverSlabs : public ::testing::Test {
protected:
  void SetUp() override {
    registerPlatformComponents();
    registerGameComponents();
    slab("Floor", vec3(0, 0, 0));
    GameObject& g = e.scene.createObject("Egg");
    g.transform().setPosition(vec3(0, kTop + 0.7f, 0));
    g.addComponent<SphereCollider>().radius = 0.5f;
    shadow = &g.addComponent<BlobShadow>();
    ground = &g.addComponent<GroundShadow>();
    egg = &g;
    e.frame(kStep);
  }
  GameObject& slab(const char* name, const vec3& at) {
    GameObject& s = e.scene.createObject(name);
    s.transform().setPosition(at);
    s.addComponent<BoxCollider>().size = vec3(4, 0.3f, 4);
    return s;
  }
  void moveTo(const vec3& p) {
    egg->transform().setPosition(p);
    e.frame(kStep);
  }
  Engine e;
  PhysicsWorld world{e.scene};
  GameObject* egg = nullptr;
  BlobShadow* shadow = nullptr;
  GroundShadow* ground = nullptr;
};

TEST_F(ShadowOverSlabs, StandingEggCastsAFullShadowOnTheSurfaceUnderIt) {
  ASSERT_TRUE(shadow->shown());
  EXPECT_NEAR(shadow->point().y, kTop + ground->lift, 1e-3f);
  EXPECT_NEAR(shadow->point().x, 0.f, 1e-4f);
  EXPECT_NEAR(glm::dot(shadow->normal(), kUp), 1.f, 1e-4f);
  EXPECT_NEAR(shadow->radius(), ground->radius, 1e-4f);
  EXPECT_NEAR(shadow->darkness(), shadow->opacity, 1e-4f);
}

TEST_F(ShadowOverSlabs, RisingShrinksAndFadesItWhileItStaysOnTheSurface) {
  float lastRadius = shadow->radius(), lastDark = shadow->darkness();
  for (float h : {2.f, 4.f, 6.f, 7.8f}) {
    moveTo(vec3(0, kTop + h, 0));
    ASSERT_TRUE(shadow->shown()) << "at " << h;
    EXPECT_NEAR(shadow->point().y, kTop + ground->lift, 1e-3f) << "at " << h;
    EXPECT_LT(shadow->radius(), lastRadius) << "at " << h;
    EXPECT_LT(shadow->darkness(), lastDark) << "at " << h;
    lastRadius = shadow->radius();
    lastDark = shadow->darkness();
  }
  EXPECT_LT(lastDark, 0.05f * shadow->opacity) << "nearly gone at the end of its reach";
}

TEST_F(ShadowOverSlabs, NothingWithinReachBelowLeavesNoShadow) {
  moveTo(vec3(0, kTop + ground->reach + 0.5f, 0));
  EXPECT_FALSE(shadow->shown()) << "a shadow out of reach";
  moveTo(vec3(0, kTop + 0.7f, 0));
  ASSERT_TRUE(shadow->shown());
  moveTo(vec3(6, kTop + 0.7f, 0));  // over the gap beside the slab
  EXPECT_FALSE(shadow->shown()) << "the shadow stayed behind, floating";
}

TEST_F(ShadowOverSlabs, FallsOnTheNearestSurfaceNotThroughItOntoOneBelow) {
  slab("Upper", vec3(0, 3, 0));
  moveTo(vec3(0, 3 + kTop + 1.5f, 0));
  ASSERT_TRUE(shadow->shown());
  EXPECT_NEAR(shadow->point().y, 3 + kTop + ground->lift, 1e-3f);
  // Between the slabs it lies on the lower one, under the upper.
  moveTo(vec3(0, 1.5f, 0));
  ASSERT_TRUE(shadow->shown());
  EXPECT_NEAR(shadow->point().y, kTop + ground->lift, 1e-3f);
}

TEST(GroundShadowInTheGame, LiesUnderTheEggOnThePlatformItRunsOn) {
  test::GameHarness h;
  h.options.calls = {{0.4, "LevelManager", "GameReady"}, {0.5, "LevelManager", "GameStart"}};
  h.start();
  h.advance(1.5);
  auto& controller = h.one<CharController>();
  BlobShadow* shadow = controller.gameObject().getComponentInChildren<BlobShadow>();
  ASSERT_NE(shadow, nullptr) << "the egg has no shadow";
  ASSERT_TRUE(controller.isGrounded);
  ASSERT_TRUE(shadow->shown());
  const vec3 egg = controller.transform().position();
  EXPECT_NEAR(shadow->point().x, egg.x, 1e-3f);
  EXPECT_NEAR(shadow->point().z, egg.z, 1e-3f);
  const auto& ground = *controller.gameObject().getComponentInChildren<GroundShadow>();
  EXPECT_NEAR(egg.y - shadow->point().y, ground.standHeight - ground.lift, 0.05f)
      << "not on the platform the egg stands on";
  EXPECT_NEAR(shadow->darkness(), shadow->opacity, 0.05f);
}

}  // namespace
}  // namespace egg
