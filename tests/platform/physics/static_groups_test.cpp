// Static colliders grouped under their top object: each found where it is whatever moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/physics/physics_fixture.hpp"

namespace egg::test {
namespace {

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

// A piece's solid blocks and its spinning coins are watched apart; neither kind may miss a move
// of its own: a coin carried off, a block hung from a new, untouched parent that then moves.
TEST_F(Physics, SolidAndTriggerMembersOfOnePieceEachFollowTheirOwnMoves) {
  GameObject& piece = object("Piece", {0.f, 0.f, 0.f});
  GameObject& door = object("Door", {10.f, 0.f, 0.f}, &piece);
  box("Block", {10.f, 0.f, 0.f}, {2.f, 1.f, 2.f}, &door);
  GameObject& coin = object("Coin", {0.f, 0.f, 0.f}, &piece);
  auto& ring = coin.addComponent<SphereCollider>();
  ring.radius = 0.5f;
  ring.isTrigger = true;
  auto& seen = coin.addComponent<ReportLog>();
  egg({0.f, 5.f, 0.f}).getComponent<PullDown>()->gravity = 0.f;
  GameObject& hinge = object("Hinge", {10.f, 0.f, 0.f}, &piece);
  run(kFrame);
  auto blockTop = [&](float x) {
    RaycastHit hit;
    if (!world.raycast({x, 10.f, 0.f}, {0.f, -1.f, 0.f}, 30.f, hit)) return -1.f;
    EXPECT_EQ(hit.collider->gameObject().name(), "Block");
    return 10.f - hit.distance;
  };
  EXPECT_NEAR(blockTop(10.f), 0.5f, 1e-3f);

  for (int i = 0; i < 3; ++i) {
    coin.transform().rotate(kUp, 30.f, Space::World);  // the trigger side changes, the blocks do not
    EXPECT_NEAR(blockTop(10.f), 0.5f, 1e-3f);
  }
  door.transform().setParent(&hinge.transform());  // the hinge was never under a collider before
  EXPECT_NEAR(blockTop(10.f), 0.5f, 1e-3f);
  hinge.transform().translate({0.f, 2.f, 0.f}, Space::World);
  EXPECT_NEAR(blockTop(10.f), 2.5f, 1e-3f);
  hinge.transform().translate({5.f, 0.f, 0.f}, Space::World);
  EXPECT_NEAR(blockTop(15.f), 2.5f, 1e-3f);
  EXPECT_LT(blockTop(10.f), 0.f);
  EXPECT_TRUE(seen.lines.empty());

  coin.transform().translate({0.f, 5.f, 0.f}, Space::World);  // onto the egg, the blocks still
  run(kFrame);
  EXPECT_EQ(seen.lines, std::vector<std::string>{"enter:Egg"});
}

// A collider moved to another layer leaves its group at the next step and is found on that layer
// alone; the colliders it shared the group with stay where they are.
TEST_F(Physics, ColliderMovedToAnotherLayerIsFoundThereAfterTheStep) {
  GameObject& piece = object("Piece", {0.f, 0.f, 0.f});
  box("A", {0.f, 0.f, 0.f}, {2.f, 1.f, 2.f}, &piece);
  auto& b = box("B", {10.f, 0.f, 0.f}, {2.f, 1.f, 2.f}, &piece);
  run(0.1);
  b.gameObject().setLayer(4);
  run(0.1);
  struct Case {
    float x;
    uint32_t mask;
    const char* expect;  // nullptr: no hit
  };
  const Case cases[] = {
      {10.f, 1u << 4, "B"},
      {10.f, 1u << 0, nullptr},
      {0.f, 1u << 0, "A"},
      {0.f, 1u << 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " on mask " + std::to_string(c.mask));
    RaycastHit hit;
    const bool any = world.raycast({c.x, 10.f, 0.f}, {0.f, -1.f, 0.f}, 30.f, hit, c.mask);
    ASSERT_EQ(any, c.expect != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expect);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  }
  piece.transform().translate({0.f, -2.f, 0.f}, Space::World);  // both groups follow their top
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({10.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 30.f, hit, 1u << 4));
  EXPECT_NEAR(hit.distance, 11.5f, 1e-3f);
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 30.f, hit, 1u << 0));
  EXPECT_NEAR(hit.distance, 11.5f, 1e-3f);
}

}  // namespace
}  // namespace egg::test
