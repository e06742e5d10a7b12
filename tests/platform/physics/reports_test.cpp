// Trigger and collision reports after the step, with their lifetime rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/physics/physics_fixture.hpp"

namespace egg::test {
namespace {

TEST_F(Physics, TriggerEnterAndExitOncePerOverlapOnBothSides) {
  struct Case {
    const char* name;
    bool kinematic;
    float offset;  // sideways distance of the mover's path from the trigger's centre
    int overlaps;
  };
  const Case cases[] = {
      {"kinematic mover", true, 0.f, 1},
      {"dynamic mover", false, 0.f, 1},
      // Boxes overlap, shapes do not: the 0.2 ball passes 0.27 outside the unit sphere.
      {"bounding boxes only", true, 0.9f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    PhysicsWorld w(eng.scene);
    GameObject& coin = eng.scene.createObject("Coin");
    coin.addComponent<SphereCollider>().radius = 1.f;
    coin.getComponent<SphereCollider>()->isTrigger = true;
    auto& coinLog = coin.addComponent<ReportLog>();
    GameObject& mover = eng.scene.createObject("Mover");
    mover.transform().setPosition({c.offset, 4.f, c.offset});
    mover.addComponent<SphereCollider>().radius = 0.2f;
    auto& rb = mover.addComponent<Rigidbody>();
    rb.isKinematic = c.kinematic;
    rb.useGravity = false;
    rb.velocity = {0.f, -4.f, 0.f};
    auto& moverLog = mover.addComponent<ReportLog>();
    for (int i = 0; i < 120; ++i) {
      if (c.kinematic) mover.transform().translate({0.f, -4.f * 0.02f, 0.f}, Space::World);
      eng.frame(0.02);
    }
    ASSERT_LT(mover.transform().position().y, -3.f);
    std::vector<std::string> coinExpect, moverExpect;
    if (c.overlaps == 1) {
      coinExpect = {"enter:Mover", "exit:Mover"};
      moverExpect = {"enter:Coin", "exit:Coin"};
    }
    EXPECT_EQ(coinLog.lines, coinExpect);
    EXPECT_EQ(moverLog.lines, moverExpect);
  }
}

TEST_F(Physics, BodyLandsOnceAndFallsThroughWhenThePlatformTurnsTrigger) {
  auto& plate = box("Plate", {0.f, 0.f, 0.f}, {4.f, 0.3f, 4.f});
  plate.gameObject().addComponent<BreakUnderPlayer>();
  auto& plateLog = plate.gameObject().addComponent<ReportLog>();
  Rigidbody& rb = egg({0.f, 3.f, 0.f});
  auto& eggLog = rb.gameObject().addComponent<ReportLog>();
  run(1.5);
  EXPECT_TRUE(plate.isTrigger);
  EXPECT_LT(rb.transform().position().y, -3.f);
  EXPECT_EQ(plateLog.lines, (std::vector<std::string>{"collision:Egg", "enter:Egg", "exit:Egg"}));
  EXPECT_EQ(eggLog.lines, (std::vector<std::string>{"collision:Plate", "enter:Plate", "exit:Plate"}));
  ASSERT_EQ(eggLog.collisions.size(), 1u);
  const Collision& c = eggLog.collisions[0];
  EXPECT_EQ(c.collider, &plate);
  EXPECT_NEAR(c.normal.y, 1.f, 1e-3f);    // from the plate towards the egg
  EXPECT_LT(c.relativeVelocity.y, -5.f);  // the egg came down on it
  EXPECT_NEAR(c.point.y, 0.15f, 0.05f);
  EXPECT_NEAR(plateLog.collisions.at(0).normal.y, -1.f, 1e-3f);
}

TEST_F(Physics, RestingContactEntersOnce) {
  box("Floor", {0.f, 0.f, 0.f}, {10.f, 1.f, 10.f});
  auto& ball = sphere("Ball", {0.f, 2.f, 0.f}, 0.5f);
  ball.gameObject().addComponent<Rigidbody>();
  auto& log = ball.gameObject().addComponent<ReportLog>();
  run(5.0);
  EXPECT_NEAR(ball.transform().position().y, 1.f, 0.02f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"collision:Floor"}));
}

TEST_F(Physics, DestroyedObjectsGetNoReports) {
  // Two coins entered in the same step; the egg's hook destroys the egg on the first.
  auto& c1 = sphere("Coin1", {0.f, 0.f, 0.f}, 0.5f);
  auto& c2 = sphere("Coin2", {0.f, 0.f, 0.f}, 0.5f);
  c1.isTrigger = c2.isTrigger = true;
  auto& log1 = c1.gameObject().addComponent<ReportLog>();
  auto& log2 = c2.gameObject().addComponent<ReportLog>();
  // A third coin destroyed before the egg reaches it.
  auto& c3 = sphere("Coin3", {0.f, -1.f, 0.f}, 0.5f);
  c3.isTrigger = true;
  std::vector<std::string> coin3Lines, eggLines;
  c3.gameObject().addComponent<ReportLog>().sink = &coin3Lines;
  GameObject& eggObj = sphere("Egg", {0.f, 3.f, 0.f}, 0.3f).gameObject();
  auto& rb = eggObj.addComponent<Rigidbody>();
  rb.useGravity = false;
  rb.velocity = {0.f, -5.f, 0.f};
  auto& eggLog = eggObj.addComponent<ReportLog>();
  eggLog.sink = &eggLines;
  eggLog.destroyOwnObjectOnEnter = true;
  e.scene.destroy(c3.gameObject());

  ObjectRef eggRef(&eggObj);
  for (int i = 0; i < 120 && eggRef; ++i) e.frame(kFrame);
  EXPECT_FALSE(eggRef);
  // The first pair is delivered to both sides; the egg was gone before the second.
  EXPECT_EQ(log1.lines, (std::vector<std::string>{"enter:Egg"}));
  EXPECT_EQ(eggLines, (std::vector<std::string>{"enter:Coin1"}));
  EXPECT_TRUE(log2.lines.empty());
  EXPECT_TRUE(coin3Lines.empty());
  run(1.0);  // the egg's memory is gone: nothing may refer to it any more
  EXPECT_EQ(log1.lines, (std::vector<std::string>{"enter:Egg"}));
  EXPECT_TRUE(log2.lines.empty());
}

TEST_F(Physics, DeactivatedTriggerEndsItsOverlapWithOneExit) {
  auto& zone = box("Zone", {0.f, 0.f, 0.f}, vec3(2.f));
  zone.isTrigger = true;
  GameObject& eggObj = sphere("Egg", {0.f, 0.f, 0.f}, 0.3f).gameObject();
  eggObj.addComponent<Rigidbody>().isKinematic = true;
  auto& eggLog = eggObj.addComponent<ReportLog>();
  run(0.1);
  zone.gameObject().setActive(false);
  run(0.1);
  zone.gameObject().setActive(true);
  run(0.1);
  EXPECT_EQ(eggLog.lines, (std::vector<std::string>{"enter:Zone", "exit:Zone", "enter:Zone"}));
}

// A trigger on an object with a Rigidbody rides along with the body on its own: it reports the
// solid and the trigger volumes it passes through, and never its own object's solid part.
TEST_F(Physics, TriggerOnABodyReportsWhatItPassesThrough) {
  box("Wall", {0.f, 0.f, 0.f}, {2.f, 0.5f, 2.f});
  auto& coin = sphere("Coin", {0.f, -3.f, 0.f}, 0.5f);
  coin.isTrigger = true;
  std::vector<std::string> wallLines, coinLines, moverLines;
  e.scene.findByPath("Wall")->addComponent<ReportLog>().sink = &wallLines;
  coin.gameObject().addComponent<ReportLog>().sink = &coinLines;
  GameObject& mover = object("Mover", {0.f, 3.f, 0.f});
  auto& sensor = mover.addComponent<SphereCollider>();
  sensor.radius = 0.4f;
  sensor.isTrigger = true;
  auto& body = mover.addComponent<BoxCollider>();
  body.size = vec3(0.2f);
  mover.addComponent<Rigidbody>().isKinematic = true;
  mover.addComponent<ReportLog>().sink = &moverLines;
  for (int i = 0; i < 100; ++i) {
    mover.transform().translate({0.f, -0.1f, 0.f}, Space::World);
    e.frame(0.02);
  }
  ASSERT_LT(mover.transform().position().y, -5.f);
  // The wall meets the sensor alone (the solid box, kinematic against static, pushes and reports
  // nothing); the coin meets both of the mover's colliders, one pair each.
  EXPECT_EQ(wallLines, (std::vector<std::string>{"enter:Mover", "exit:Mover"}));
  EXPECT_EQ(coinLines, (std::vector<std::string>{"enter:Mover", "enter:Mover", "exit:Mover", "exit:Mover"}));
  EXPECT_EQ(moverLines, (std::vector<std::string>{"enter:Wall", "exit:Wall", "enter:Coin", "enter:Coin", "exit:Coin",
                                                  "exit:Coin"}));
}

}  // namespace
}  // namespace egg::test
