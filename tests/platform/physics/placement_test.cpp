// Colliders and bodies coming and going: a body rebuilt when its settings change, a support that
// leaves the world with its component or object.
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.hpp"

namespace egg::test {
namespace {

// Changes a body or its support in the middle of a simulation and checks that the next frames act
// on the change. Each test first reaches a known state, held in place or at rest, then makes the
// switch through the ordinary component and object calls, and runs further frames before reading
// the body again.
TEST_F(Physics, KinematicSwitchedOffFallsFromRestAndBackOnHolds) {
  auto& rb = sphere("Egg", {0.f, 5.f, 0.f}, 0.5f).gameObject().addComponent<Rigidbody>();
  rb.isKinematic = true;
  for (int i = 0; i < 10; ++i) e.frame(0.02);
  EXPECT_EQ(rb.transform().position().y, 5.f);
  rb.isKinematic = false;
  for (int i = 0; i < 50; ++i) e.frame(0.02);
  // One second of gravity from rest gives 9.81, so any speed left over from the kinematic phase
  // would show here.
  EXPECT_NEAR(rb.velocity.y, -9.81f, 0.02f);
  rb.isKinematic = true;
  const float y = rb.transform().position().y;
  for (int i = 0; i < 10; ++i) e.frame(0.02);
  EXPECT_EQ(rb.transform().position().y, y);
  EXPECT_EQ(rb.velocity, vec3(0.f));
}

TEST_F(Physics, SupportLeavesTheWorldWithItsComponentOrObject) {
  enum class Way { Disable, Deactivate, Destroy, RigidbodyOnIt };
  // Each way gets a fresh engine and world, since the plate is gone or changed afterwards.
  for (Way way : {Way::Disable, Way::Deactivate, Way::Destroy, Way::RigidbodyOnIt}) {
    SCOPED_TRACE(int(way));
    Engine eng;
    PhysicsWorld w(eng.scene);
    GameObject& plate = eng.scene.createObject("Plate");
    plate.addComponent<BoxCollider>().size = {4.f, 0.3f, 4.f};
    GameObject& ball = eng.scene.createObject("Ball");
    ball.transform().setPosition({0.f, 0.7f, 0.f});
    ball.addComponent<SphereCollider>();
    auto& rb = ball.addComponent<Rigidbody>();
    for (int i = 0; i < 60; ++i) eng.frame(kFrame);
    // The plate's top is at 0.15 and the ball's radius is 0.5, so it rests at 0.65. Without this
    // check a ball that missed the plate would pass the test too.
    ASSERT_NEAR(rb.transform().position().y, 0.65f, 0.02f);
    switch (way) {
      case Way::Disable: plate.getComponent<BoxCollider>()->setEnabled(false); break;
      case Way::Deactivate: plate.setActive(false); break;
      case Way::Destroy: eng.scene.destroy(plate); break;
      case Way::RigidbodyOnIt: plate.addComponent<Rigidbody>(); break;  // both fall together
    }
    for (int i = 0; i < 60; ++i) eng.frame(kFrame);
    EXPECT_LT(rb.transform().position().y, -2.f);
  }
}

}  // namespace
}  // namespace egg::test
