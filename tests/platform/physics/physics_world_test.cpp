// The physics world's step on real Bullet: the jump arc, forces, gravity and drag, time scale,
// and a world made after its scene was loaded.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "tests/platform/physics/physics_fixture.hpp"

namespace egg::test {
namespace {

// Drives a physics world through whole engine frames and compares the resulting velocities and
// positions with values worked out by hand. Tests that use the fixture share its engine and its
// object helpers, while the table and scene-data tests build an engine and world of their own. The
// world does its work inside the frame call, so a test sets its bodies up, runs frames and then
// reads the state back from the Rigidbody and its transform.
TEST_F(Physics, JumpAtTheGameLaunchSpeedPeaksNearItsHeight) {
  Rigidbody& rb = egg({0.f, 0.f, 0.f});
  // From v² = 2gh: a height of 5.1 under a pull of 20 needs sqrt(204), about 14.28 upwards.
  rb.velocity = {0.f, std::sqrt(2.f * 5.1f * 20.f), 0.f};
  float peak = 0.f;
  for (int i = 0; i < 120; ++i) {
    e.frame(kFrame);
    peak = std::max(peak, rb.transform().position().y);
  }
  // At a step of 0.02 the loss is about 14.28 * 0.02 / 2 = 0.14, so the peak falls inside this
  // tolerance.
  EXPECT_NEAR(peak, 5.1f, 0.2f);
  EXPECT_LT(peak, 5.1f);  // the fixed step loses about v*dt/2, and nothing is fudged to hide it
  EXPECT_LT(rb.velocity.y, -10.f);
}

TEST_F(Physics, ForcesGravityAndDragChangeVelocityAsTheirModesSay) {
  struct Case {
    const char* name;
    float mass;
    bool gravity;
    ForceMode mode;
    vec3 push;  // added once before the first step
    float drag;
    float expectVy;  // after one second of steps
  };
  // Impulse gives 8 / 2 = 4. Force acts for one step, 100 / 2 * 0.02 = 1; left on for all fifty it
  // would give 50. Drag keeps 0.98 of the speed per step, so 10 falls to about 3.64.
  const Case cases[] = {
      {"world gravity", 3.f, true, ForceMode::Force, {0, 0, 0}, 0.f, -9.81f},
      {"impulse divides by mass", 2.f, false, ForceMode::Impulse, {0, 8, 0}, 0.f, 4.f},
      {"velocity change ignores mass", 2.f, false, ForceMode::VelocityChange, {0, 8, 0}, 0.f, 8.f},
      {"continuous force lasts one step", 2.f, false, ForceMode::Force, {0, 100, 0}, 0.f, 1.f},
      {"drag slows", 1.f, false, ForceMode::VelocityChange, {0, 10, 0}, 1.f, 10.f * std::pow(1.f - 0.02f, 50.f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    PhysicsWorld w(eng.scene);
    GameObject& g = eng.scene.createObject("Body");
    g.addComponent<SphereCollider>();
    auto& rb = g.addComponent<Rigidbody>();
    rb.mass = c.mass;
    rb.useGravity = c.gravity;
    rb.drag = c.drag;
    rb.addForce(c.push, c.mode);
    for (int i = 0; i < 50; ++i) eng.frame(0.02);
    EXPECT_NEAR(rb.velocity.y, c.expectVy, 0.02f);
    EXPECT_NEAR(rb.velocity.x, 0.f, 1e-5f);
  }
}

TEST_F(Physics, TimeScaleZeroStopsTheSimulation) {
  auto& rb = sphere("Ball", {0.f, 10.f, 0.f}, 0.5f).gameObject().addComponent<Rigidbody>();
  run(0.5);
  const vec3 pos = rb.transform().position();
  const vec3 vel = rb.velocity;
  // Makes sure the ball is really falling, or standing still under a zero time scale would prove
  // nothing.
  ASSERT_LT(vel.y, -1.f);
  e.time.timeScale = 0.f;
  run(1.0);
  // Exact equality is meant: with no step run, not even rounding may touch the pose or velocity.
  EXPECT_EQ(rb.transform().position(), pos);
  EXPECT_EQ(rb.velocity, vel);
  e.time.timeScale = 1.f;
  run(0.1);
  EXPECT_LT(rb.transform().position().y, pos.y);
}

TEST_F(Physics, SceneDataBuildsCollidersAndAWorldMadeLaterPicksThemUp) {
  Engine eng;
  auto data = parseSceneText(R"({"objects": [
    {"name": "Floor", "layer": 2, "scale": [2, 1, 2],
     "components": [{"type": "BoxCollider", "size": [5, 1, 5], "center": [0, -0.5, 0]}]},
    {"name": "Pill", "position": [0, 5, 0],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 2},
                    {"type": "Rigidbody", "mass": 2, "freezeRotation": true}]}]})",
                             "physics.json");
  // The scene is filled before the world exists, so the world has to collect these colliders and
  // the body itself.
  loadScene(eng, data);
  PhysicsWorld w(eng.scene);
  for (int i = 0; i < 180; ++i) eng.frame(kFrame);
  GameObject* pill = eng.scene.findByPath("Pill");
  EXPECT_NEAR(pill->transform().position().y, 1.f, 0.03f);  // capsule bottom on the floor's top at 0
  RaycastHit hit;
  // The floor reaches x = 5 * 2 / 2 = 5, so a ray at 4.9 hits it only if the object's scale is
  // applied.
  ASSERT_TRUE(w.raycast({4.9f, 3.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit, 1u << 2));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");  // 10 wide once scaled
  EXPECT_NEAR(hit.distance, 3.f, 1e-3f);
}

}  // namespace
}  // namespace egg::test
