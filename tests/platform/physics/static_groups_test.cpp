// Static colliders grouped under their top object: each found where it is whatever moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
