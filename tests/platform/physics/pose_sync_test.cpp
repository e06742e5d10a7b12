// Poses kept in step with the scene: a body carried by the sinking, turning piece it stands on, a
// dynamic body teleported by its transform, a kinematic one following it.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/physics/physics_fixture.hpp"

namespace egg::test {
namespace {

TEST_F(Physics, BodyRidesSinkingTurningPieceWithoutSinkingIntoIt) {
  GameObject& piece = object("Piece", {0.f, 0.f, 0.f});
  auto& motion = piece.addComponent<SinkAndTurn>();
  // A square plate round the axis: under the egg at radius 4 whatever the angle.
  box("Plate", {0.f, 0.f, 0.f}, {12.f, 0.3f, 12.f}, &piece);
  Rigidbody& rb = egg({0.f, 0.66f, 4.f});
  const Transform& t = rb.transform();
  motion.setEnabled(false);  // settle first, as the egg does before a run starts
  run(0.5);
  motion.setEnabled(true);

  const float stepTravel = 1.3f * 0.02f;
  float worst = 0.f;
  for (int i = 0; i < 20 * 60; ++i) {
    e.frame(kFrame);
    const float plateTop = piece.transform().position().y + 0.15f;
    const float gap = t.position().y - 0.5f - plateTop;
    worst = std::min(worst, gap);
    ASSERT_GT(gap, -stepTravel) << "sank into the plate at frame " << i;
    ASSERT_LT(gap, 0.1f) << "left the plate at frame " << i;
  }
  EXPECT_LT(piece.transform().position().y, -25.f);  // it did sink the whole time
  EXPECT_FLOAT_EQ(t.position().x, 0.f);
  EXPECT_FLOAT_EQ(t.position().z, 4.f);
  EXPECT_TRUE(approxEqual(t.rotation(), quat(1.f, 0.f, 0.f, 0.f)));
  RecordProperty("worstPenetration", std::to_string(-worst));
}

TEST_F(Physics, WritingTheTransformTeleportsAndKeepsVelocity) {
  auto& rb = sphere("Ball", {0.f, 10.f, 0.f}, 0.5f).gameObject().addComponent<Rigidbody>();
  for (int i = 0; i < 25; ++i) e.frame(0.02);
  const float vy = rb.velocity.y;
  rb.transform().setPosition({5.f, 50.f, 0.f});
  e.frame(0.02);
  EXPECT_NEAR(rb.transform().position().x, 5.f, 1e-4f);
  EXPECT_NEAR(rb.transform().position().y, 50.f + (vy - 9.81f * 0.02f) * 0.02f, 1e-3f);
  EXPECT_NEAR(rb.velocity.y, vy - 9.81f * 0.02f, 1e-3f);
}

TEST_F(Physics, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  GameObject& paddle = box("Paddle", {0.f, 0.f, 0.f}, {4.f, 0.5f, 4.f}).gameObject();
  auto& kin = paddle.addComponent<Rigidbody>();
  kin.isKinematic = true;
  auto& ball = sphere("Ball", {0.f, 0.76f, 0.f}, 0.5f).gameObject().addComponent<Rigidbody>();
  ball.useGravity = false;
  for (int i = 0; i < 30; ++i) {
    paddle.transform().translate({0.f, 0.05f, 0.f}, Space::World);
    e.frame(0.02);
  }
  EXPECT_NEAR(paddle.transform().position().y, 1.5f, 1e-5f);  // never moved by the simulation
  EXPECT_GT(ball.transform().position().y, 0.76f + 1.2f);     // carried up by it
  EXPECT_EQ(kin.velocity, vec3(0.f));
}

}  // namespace
}  // namespace egg::test
