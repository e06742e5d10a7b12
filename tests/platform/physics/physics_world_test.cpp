// The physics world on real Bullet: bodies on moving static pieces, the jump arc, queries, and
// the trigger and collision reports with their lifetime rules.
#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The game's own gravity: a steady downward acceleration added in every fixed step.
class PullDown final : public Component {
public:
  float gravity = 20.f;
  void onPhysicsStep() override { getComponent<Rigidbody>()->addForce({0.f, -gravity, 0.f}, ForceMode::Acceleration); }
};

// Sinks and turns like a tower piece.
class SinkAndTurn final : public Component {
public:
  void onFrame() override {
    transform().translate({0.f, -1.3f * time().delta, 0.f}, Space::World);
    transform().rotate(kUp, 40.f * time().delta, Space::World);
  }
};

// Writes every report it gets as "<hook>:<other object's name>", into its own lines or into a
// list the test owns (for objects that are destroyed before the test looks).
class ReportLog final : public Component {
public:
  std::vector<std::string> lines;
  std::vector<std::string>* sink = nullptr;
  std::vector<Collision> collisions;
  bool destroyOwnObjectOnEnter = false;
  void onTriggerEnter(Collider& other) override {
    out().push_back("enter:" + other.gameObject().name());
    if (destroyOwnObjectOnEnter) scene().destroy(gameObject());
  }
  void onTriggerExit(Collider& other) override { out().push_back("exit:" + other.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override {
    out().push_back("collision:" + c.gameObject->name());
    collisions.push_back(c);
  }

private:
  std::vector<std::string>& out() { return sink ? *sink : lines; }
};

// Gives way under a player, as a breaking platform does.
class BreakUnderPlayer final : public Component {
public:
  void onCollisionEnter(const Collision& c) override {
    if (c.gameObject->compareTag("Player")) getComponent<Collider>()->isTrigger = true;
  }
};

class Physics : public ::testing::Test {
protected:
  void SetUp() override {
    registerPlatformComponents();
    auto& r = ComponentRegistry::instance();
    r.add<PullDown>("TestPullDown");
    r.add<SinkAndTurn>("TestSinkAndTurn");
    r.add<ReportLog>("TestReportLog");
    r.add<BreakUnderPlayer>("TestBreakUnderPlayer");
  }

  GameObject& object(const std::string& name, vec3 pos, GameObject* parent = nullptr) {
    GameObject& g = e.scene.createObject(name, parent);
    g.transform().setPosition(pos);
    return g;
  }
  BoxCollider& box(const std::string& name, vec3 pos, vec3 size, GameObject* parent = nullptr) {
    auto& c = object(name, pos, parent).addComponent<BoxCollider>();
    c.size = size;
    return c;
  }
  SphereCollider& sphere(const std::string& name, vec3 pos, float radius) {
    auto& c = object(name, pos).addComponent<SphereCollider>();
    c.radius = radius;
    return c;
  }
  // An egg-like body: a sphere, frozen in x, z and rotation, pulled down by its own gravity.
  Rigidbody& egg(vec3 pos, float radius = 0.5f) {
    GameObject& g = sphere("Egg", pos, radius).gameObject();
    g.setTag("Player");
    auto& rb = g.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.freezePositionX = rb.freezePositionZ = rb.freezeRotation = true;
    g.addComponent<PullDown>();
    return rb;
  }
  void run(double seconds) {
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) e.frame(kFrame);
  }

  Engine e;
  PhysicsWorld world{e.scene};
};

// --- motion ---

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

TEST_F(Physics, JumpAtTheGameLaunchSpeedPeaksNearItsHeight) {
  Rigidbody& rb = egg({0.f, 0.f, 0.f});
  rb.velocity = {0.f, std::sqrt(2.f * 5.1f * 20.f), 0.f};
  float peak = 0.f;
  for (int i = 0; i < 120; ++i) {
    e.frame(kFrame);
    peak = std::max(peak, rb.transform().position().y);
  }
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
  ASSERT_LT(vel.y, -1.f);
  e.time.timeScale = 0.f;
  run(1.0);
  EXPECT_EQ(rb.transform().position(), pos);
  EXPECT_EQ(rb.velocity, vel);
  e.time.timeScale = 1.f;
  run(0.1);
  EXPECT_LT(rb.transform().position().y, pos.y);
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
  EXPECT_GT(ball.transform().position().y, 0.76f + 1.2f);      // carried up by it
  EXPECT_EQ(kin.velocity, vec3(0.f));
}

TEST_F(Physics, KinematicSwitchedOffFallsFromRestAndBackOnHolds) {
  auto& rb = sphere("Egg", {0.f, 5.f, 0.f}, 0.5f).gameObject().addComponent<Rigidbody>();
  rb.isKinematic = true;
  for (int i = 0; i < 10; ++i) e.frame(0.02);
  EXPECT_EQ(rb.transform().position().y, 5.f);
  rb.isKinematic = false;
  for (int i = 0; i < 50; ++i) e.frame(0.02);
  EXPECT_NEAR(rb.velocity.y, -9.81f, 0.02f);
  rb.isKinematic = true;
  const float y = rb.transform().position().y;
  for (int i = 0; i < 10; ++i) e.frame(0.02);
  EXPECT_EQ(rb.transform().position().y, y);
  EXPECT_EQ(rb.velocity, vec3(0.f));
}

// --- queries ---

class Queries : public Physics {
protected:
  void SetUp() override {
    Physics::SetUp();
    box("Floor", {0.f, 0.f, 0.f}, {10.f, 1.f, 10.f});
    box("Mid", {0.f, 3.f, 0.f}, {2.f, 1.f, 2.f}).gameObject().setLayer(3);
    box("Volume", {0.f, 6.f, 0.f}, {2.f, 1.f, 2.f}).isTrigger = true;
    // A scaled parent: the collider below it is 2 x 2 x 2 in the world.
    GameObject& big = object("Big", {20.f, 0.f, 0.f});
    big.transform().setLocalScale(vec3(2.f));
    box("Scaled", {20.f, 0.f, 0.f}, vec3(1.f), &big);
  }
};

TEST_F(Queries, RaycastFindsTheClosestSolidColliderOnTheMaskedLayers) {
  struct Case {
    const char* name;
    vec3 origin, dir;
    float maxDistance;
    uint32_t mask;
    const char* expect;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {"trigger above is ignored", {0, 10, 0}, {0, -1, 0}, 20.f, kAllLayers, "Mid", 6.5f},
      {"masked layer skipped", {0, 10, 0}, {0, -2, 0}, 20.f, ~(1u << 3), "Floor", 9.5f},
      {"only that layer", {0, 10, 0}, {0, -1, 0}, 20.f, 1u << 3, "Mid", 6.5f},
      {"starting inside skips it", {0, 3, 0}, {0, -1, 0}, 20.f, kAllLayers, "Floor", 2.5f},
      {"too short", {0, 10, 0}, {0, -1, 0}, 6.f, kAllLayers, nullptr, 0.f},
      {"scaled parent counts", {20, 10, 0}, {0, -1, 0}, 20.f, kAllLayers, "Scaled", 9.f},
      {"sideways", {-20, 3, 0}, {1, 0, 0}, 50.f, kAllLayers, "Mid", 19.f},
      {"zero direction", {0, 10, 0}, {0, 0, 0}, 20.f, kAllLayers, nullptr, 0.f},
  };
  run(kFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool any = world.raycast(c.origin, c.dir, c.maxDistance, hit, c.mask);
    ASSERT_EQ(any, c.expect != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0.f, 1e-3f);
    EXPECT_NEAR(glm::dot(hit.normal, -glm::normalize(c.dir)), 1.f, 1e-3f);
  }
}

TEST_F(Queries, RaycastHitsADynamicBodyAndIgnoresTheOneItStartsIn) {
  Rigidbody& rb = egg({0.f, 8.f, 0.f});
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0.f, 12.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  EXPECT_EQ(hit.collider, rb.getComponent<Collider>());
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  // The ground ray of the egg itself, from its centre.
  ASSERT_TRUE(world.raycast(rb.transform().position(), -rb.transform().up(), 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Mid");
}

TEST_F(Queries, OverlapSphereTestsRealShapes) {
  struct Case {
    const char* name;
    vec3 centre;
    float radius;
    uint32_t mask;
    std::vector<std::string> expect;
  };
  // Mid spans x, z in [-1, 1] and y in [2.5, 3.5].
  const Case cases[] = {
      {"touches a face", {0, 4.2f, 0}, 0.8f, kAllLayers, {"Mid"}},
      {"near the corner, outside the box", {1.5f, 4.f, 1.5f}, 0.8f, kAllLayers, {}},
      {"inside the corner's reach", {1.3f, 3.8f, 1.3f}, 0.8f, kAllLayers, {"Mid"}},
      {"layer masked out", {0, 4.2f, 0}, 0.8f, ~(1u << 3), {}},
      {"trigger ignored", {0, 6.f, 0}, 0.8f, kAllLayers, {}},
      {"centre inside one, touching another", {0, 2.7f, 0}, 2.5f, kAllLayers, {"Floor"}},
      {"two at once, in a stable order", {0, 1.5f, 0}, 1.1f, kAllLayers, {"Floor", "Mid"}},
      {"zero radius", {0, 3.f, 0}, 0.f, kAllLayers, {}},
  };
  run(kFrame);
  std::vector<Collider*> out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.overlapSphere(c.centre, c.radius, c.mask, out);
    std::vector<std::string> names;
    for (Collider* col : out) names.push_back(col->gameObject().name());
    EXPECT_EQ(names, c.expect);
  }
}

TEST_F(Queries, QueriesSeePiecesMovedSinceTheLastStep) {
  run(kFrame);
  e.scene.findByPath("Mid")->transform().setPosition({0.f, 8.f, 0.f});
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Mid");
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  e.scene.destroy(*e.scene.findByPath("Mid"));
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");  // destroyed: not found, even before it goes
}

// Static colliders under one top object share one compound in the Bullet world; each must still
// be found where it is, whatever moved: the top, a part within it, a member removed or moved out.
TEST_F(Physics, StaticCollidersUnderOneTopAreFoundWhereverTheyMove) {
  GameObject& piece = object("Piece", {0.f, 0.f, 0.f});
  box("A", {0.f, 0.f, 0.f}, {2.f, 1.f, 2.f}, &piece);
  box("B", {10.f, 0.f, 0.f}, {2.f, 1.f, 2.f}, &piece);
  GameObject& door = object("Door", {20.f, 0.f, 0.f}, &piece);
  box("C", {20.f, 0.f, 0.f}, {2.f, 1.f, 2.f}, &door);
  GameObject& other = object("Other", {0.f, 0.f, 50.f});
  run(kFrame);
  // What a ray straight down from 10 units above (x, z) finds, and how far the top face is.
  auto down = [&](float x, float z, const char* name, float distance) {
    RaycastHit hit;
    const bool any = world.raycast({x, 10.f, z}, {0.f, -1.f, 0.f}, 30.f, hit);
    if (!name) {
      EXPECT_FALSE(any) << "something at " << x << ", " << z;
      return;
    }
    ASSERT_TRUE(any) << "nothing at " << x << ", " << z;
    EXPECT_EQ(hit.collider->gameObject().name(), name);
    EXPECT_NEAR(hit.distance, distance, 1e-3f);
  };
  down(0, 0, "A", 9.5f);
  down(10, 0, "B", 9.5f);
  down(20, 0, "C", 9.5f);

  piece.transform().setPosition({0.f, -2.f, 0.f});
  piece.transform().rotate(kUp, 90.f, Space::World);  // B now stands at (0, -2, -10)
  down(0, -10, "B", 11.5f);
  down(10, 0, nullptr, 0.f);
  door.transform().translate({0.f, 3.f, 0.f}, Space::World);  // a part moving within the piece
  down(0, -20, "C", 8.5f);

  e.scene.destroy(*e.scene.findByPath("Piece/A"));
  e.frame(kFrame);  // freed at the frame's end; the others keep their places in the compound
  down(0, 0, nullptr, 0.f);
  down(0, -10, "B", 11.5f);
  down(0, -20, "C", 8.5f);

  GameObject& c = *e.scene.findByPath("Piece/Door/C");
  c.transform().setParent(&other.transform());
  other.transform().translate({0.f, 0.f, 5.f}, Space::World);  // C goes with its new top
  down(0, -15, "C", 8.5f);
  down(0, -20, nullptr, 0.f);

  piece.transform().setLocalScale(vec3(2.f));  // B doubles, around the scaled offset
  down(0, -20, "B", 11.f);
}

// --- reports ---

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
  EXPECT_NEAR(c.normal.y, 1.f, 1e-3f);            // from the plate towards the egg
  EXPECT_LT(c.relativeVelocity.y, -5.f);          // the egg came down on it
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

TEST_F(Physics, SupportLeavesTheWorldWithItsComponentOrObject) {
  enum class Way { Disable, Deactivate, Destroy, RigidbodyOnIt };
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

TEST_F(Physics, SceneDataBuildsCollidersAndAWorldMadeLaterPicksThemUp) {
  Engine eng;
  auto data = parseSceneText(R"({"objects": [
    {"name": "Floor", "layer": 2, "scale": [2, 1, 2],
     "components": [{"type": "BoxCollider", "size": [5, 1, 5], "center": [0, -0.5, 0]}]},
    {"name": "Pill", "position": [0, 5, 0],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 2},
                    {"type": "Rigidbody", "mass": 2, "freezeRotation": true}]}]})",
                             "physics.json");
  loadScene(eng, data);
  PhysicsWorld w(eng.scene);
  for (int i = 0; i < 180; ++i) eng.frame(kFrame);
  GameObject* pill = eng.scene.findByPath("Pill");
  EXPECT_NEAR(pill->transform().position().y, 1.f, 0.03f);  // capsule bottom on the floor's top at 0
  RaycastHit hit;
  ASSERT_TRUE(w.raycast({4.9f, 3.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit, 1u << 2));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");  // 10 wide once scaled
  EXPECT_NEAR(hit.distance, 3.f, 1e-3f);
}

}  // namespace
}  // namespace egg
