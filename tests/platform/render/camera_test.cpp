// Cameras: where points land on screen, and which camera draws.
#include "platform/render/camera.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/render/render_world.hpp"

namespace egg {
namespace {

// Checks where cameras put world points in normalised device coordinates and which camera a render
// world picks to draw. The projection tests ask a camera directly, so other cameras in the scene
// do not matter to them. The selection tests change depth, enabled state and object activity and
// ask the render world again at once, with no frame in between.
class RenderCamera : public ::testing::Test {
protected:
  void SetUp() override { registerPlatformComponents(); }
  Camera& camera(const char* name, const vec3& position, const quat& rotation = quat(1, 0, 0, 0)) {
    GameObject& g = e.scene.createObject(name);
    g.transform().setPosition(position);
    g.transform().setRotation(rotation);
    return g.addComponent<Camera>();
  }
  Engine e;
  // Declared after the engine because it is built on the engine's scene; members are destroyed in
  // reverse order, so it also goes first.
  RenderWorld world{e.scene};
};

// False covers two cases: no projection at all, as for a point behind the camera, and a point
// outside the -1 to 1 box, where z stands for the near and far planes.
bool onScreen(const std::optional<vec3>& ndc) {
  return ndc && std::abs(ndc->x) <= 1 && std::abs(ndc->y) <= 1 && std::abs(ndc->z) <= 1;
}

TEST_F(RenderCamera, PointsInFrontProjectIntoViewAndPointsBehindDoNot) {
  struct Case {
    const char* what;
    quat rotation;
    vec3 ahead;  // the camera's forward in world terms
  };
  // A positive turn about the right axis tips the view downwards, so 90 degrees takes +z to -y.
  const Case cases[] = {
      {"looking +z", quat(1, 0, 0, 0), {0, 0, 1}},
      {"turned 90 about y", angleAxis(90, kUp), {1, 0, 0}},
      {"looking down", angleAxis(90, kRight), {0, -1, 0}},
      {"turned 200 about y, pitched 30", angleAxis(200, kUp) * angleAxis(30, kRight),
       angleAxis(200, kUp) * angleAxis(30, kRight) * kForward},
  };
  for (const Case& c : cases) {
    const vec3 eye{1, 2, 3};
    Camera& cam = camera(c.what, eye, c.rotation);
    EXPECT_TRUE(onScreen(cam.worldToNdc(eye + c.ahead * 10.f))) << c.what;
    // Tests the optional itself: a point behind must give no value, not just one off screen, since
    // dividing by a negative depth could mirror it back into view.
    EXPECT_FALSE(cam.worldToNdc(eye - c.ahead * 10.f)) << c.what;
    EXPECT_FALSE(onScreen(cam.worldToNdc(eye + c.ahead * 2000.f))) << c.what << ": past the far plane";
    EXPECT_FALSE(onScreen(cam.worldToNdc(eye + c.ahead * 0.1f))) << c.what << ": before the near plane";
    // The view keeps the object's axes: its right is right on screen, its up is up.
    const auto right = cam.worldToNdc(eye + c.ahead * 10.f + cam.transform().right());
    const auto up = cam.worldToNdc(eye + c.ahead * 10.f + cam.transform().up());
    ASSERT_TRUE(right && up) << c.what;
    // The sign matters here: a mirrored view would put the camera's right at a negative x.
    EXPECT_GT(right->x, 0.05f) << c.what;
    EXPECT_NEAR(right->y, 0, 1e-4f) << c.what;
    EXPECT_GT(up->y, 0.05f) << c.what;
    EXPECT_NEAR(up->x, 0, 1e-4f) << c.what;
  }
}

TEST_F(RenderCamera, FieldOfViewAndAspectSetTheEdgesOfTheView) {
  Camera& cam = camera("Main", vec3(0));
  cam.fieldOfView = 90;  // the top edge is 45 degrees up: y = distance
  EXPECT_NEAR(cam.worldToNdc(vec3(0, 10, 10))->y, 1.f, 1e-4f);
  EXPECT_NEAR(cam.worldToNdc(vec3(10 * Camera::kPortraitAspect, 0, 10))->x, 1.f, 1e-4f);
  // An aspect passed in replaces the portrait default: at distance 10 the half width is 10 * 2 =
  // 20, so x = 20 lies on the edge.
  EXPECT_NEAR(cam.worldToNdc(vec3(20, 0, 10), 2.f)->x, 1.f, 1e-4f);

  cam.orthographic = true;
  // This is half the view's height, so the top edge is at y = 5 at every depth and 2.5 lands at
  // 0.5.
  cam.orthographicSize = 5;
  EXPECT_TRUE(onScreen(cam.worldToNdc(vec3(0, 4.9f, 50))));
  EXPECT_FALSE(onScreen(cam.worldToNdc(vec3(0, 5.1f, 50))));
  EXPECT_NEAR(cam.worldToNdc(vec3(5 * Camera::kPortraitAspect, 0, 3))->x, 1.f, 1e-4f);
  EXPECT_NEAR(cam.worldToNdc(vec3(0, 2.5f, 200))->y, 0.5f, 1e-4f);  // no perspective shrink
}

TEST_F(RenderCamera, ActiveCameraIsTheDeepestEnabledOneOnAnActiveObject) {
  EXPECT_EQ(world.activeCamera(), nullptr);
  Camera& intro = camera("Intro", vec3(0));
  Camera& follow = camera("Follow", vec3(0));
  follow.depth = 1;
  EXPECT_EQ(world.activeCamera(), &follow);

  follow.gameObject().setActive(false);  // the switch the game makes, the other way round
  EXPECT_EQ(world.activeCamera(), &intro);
  follow.gameObject().setActive(true);
  intro.gameObject().setActive(false);
  EXPECT_EQ(world.activeCamera(), &follow);
  follow.setEnabled(false);
  // Intro's object is still inactive and Follow is now disabled, so no camera is left to draw.
  EXPECT_EQ(world.activeCamera(), nullptr);

  // A tie goes to the camera enabled first.
  intro.gameObject().setActive(true);
  // Both depths are now equal. Intro came back while Follow was disabled, so Intro counts as
  // enabled first.
  follow.depth = 0;
  follow.setEnabled(true);
  EXPECT_EQ(world.activeCamera(), &intro);
  // Switching Intro off and on puts it behind Follow, so the tie follows the order of enabling and
  // not of creation.
  intro.setEnabled(false);
  intro.setEnabled(true);
  EXPECT_EQ(world.activeCamera(), &follow);

  // The destroyed camera has to drop out at once, without waiting for a frame to end.
  e.scene.destroy(follow.gameObject());
  EXPECT_EQ(world.activeCamera(), &intro);
}

TEST_F(RenderCamera, RenderWorldMadeLaterFindsCamerasAlreadyEnabled) {
  // A separate engine is needed because the fixture's scene already has a render world before any
  // camera is made.
  Engine other;
  GameObject& g = other.scene.createObject("Early");
  Camera& cam = g.addComponent<Camera>();
  RenderWorld late(other.scene);
  EXPECT_EQ(other.render(), &late);
  EXPECT_EQ(late.activeCamera(), &cam);
}

}  // namespace
}  // namespace egg
