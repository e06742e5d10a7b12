// Ray and sphere-overlap queries: layers, triggers, real shapes, colliders that hold the origin,
// and what moved since the last step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/physics/physics_fixture.hpp"

namespace egg::test {
namespace {

// Casts rays and overlap spheres at a small fixed scene and checks which collider is found and how
// far away. The set-up stacks a floor, a block on its own layer and a trigger along the y axis,
// with a scaled box off to the side, so one downward ray can tell masks, triggers and distances
// apart. Later tests move, resize or destroy these same objects and query again without a frame in
// between, so a query has to take up the change by itself.
class Queries : public Physics {
protected:
  void SetUp() override {
    Physics::SetUp();
    // Along the y axis the top faces are Floor 0.5, Mid 3.5 and Volume 6.5; the expected distances
    // below come from these.
    box("Floor", {0.f, 0.f, 0.f}, {10.f, 1.f, 10.f});
    box("Mid", {0.f, 3.f, 0.f}, {2.f, 1.f, 2.f}).gameObject().setLayer(3);
    box("Volume", {0.f, 6.f, 0.f}, {2.f, 1.f, 2.f}).isTrigger = true;
    // A scaled parent: the collider below it is 2 x 2 x 2 in the world.
    GameObject& big = object("Big", {20.f, 0.f, 0.f});
    big.transform().setLocalScale(vec3(2.f));
    // The position given is a world position even under a parent; taken as local it would put the
    // box at x = 20 + 2 * 20 = 60.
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
  // From y = 10, Mid is 10 - 3.5 = 6.5 away, which a reach of 6 misses. The direction of length 2
  // still expects 9.5, so distances are in world units and not in multiples of the direction.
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
    // A miss leaves no hit to check, and the zero direction could not be normalised below.
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0.f, 1e-3f);
    // The rays here meet flat faces head on, so the normal points straight back along the ray.
    EXPECT_NEAR(glm::dot(hit.normal, -glm::normalize(c.dir)), 1.f, 1e-3f);
  }
}

TEST_F(Queries, RaycastHitsADynamicBodyAndIgnoresTheOneItStartsIn) {
  Rigidbody& rb = egg({0.f, 8.f, 0.f});
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0.f, 12.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit));
  EXPECT_EQ(hit.collider, rb.getComponent<Collider>());
  // The egg's top is at 8 + 0.5, so the ray from 12 travels 3.5.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  // The ground ray of the egg itself, from its centre.
  ASSERT_TRUE(world.raycast(rb.transform().position(), -rb.transform().up(), 20.f, hit));
  // The ray leaves the egg's own collider, passes through the trigger Volume and stops at Mid.
  EXPECT_EQ(hit.collider->gameObject().name(), "Mid");
}

// The corner cases tell true shapes from bounding boxes. Mid's corner is at (1, 3.5, 1): from
// (1.5, 4, 1.5) it is 0.87 away, beyond the 0.8 radius though the boxes overlap, and from (1.3,
// 3.8, 1.3) it is 0.52 away. A collider that holds the centre is left out, as with the rays.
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
  // Shared by all cases on purpose: a query has to replace the earlier results, or the cases that
  // expect nothing would see old ones.
  std::vector<Collider*> out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.overlapSphere(c.centre, c.radius, c.mask, out);
    std::vector<std::string> names;
    for (Collider* col : out) names.push_back(col->gameObject().name());
    // Compares the order as well as the names, so Floor has to come before Mid.
    EXPECT_EQ(names, c.expect);
  }
}

TEST_F(Queries, QueriesSeePiecesMovedSinceTheLastStep) {
  run(kFrame);
  // Mid's top is now at 8.5, above the trigger, so the ray from 10 finds it after 1.5.
  e.scene.findByPath("Mid")->transform().setPosition({0.f, 8.f, 0.f});
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Mid");
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  e.scene.destroy(*e.scene.findByPath("Mid"));
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");  // destroyed: not found, even before it goes
}

// A query takes up shapes changed and triggers switched since the last step where it looks.
TEST_F(Queries, QueriesSeeShapesChangedSinceTheLastStep) {
  run(kFrame);
  auto& mid = *e.scene.findByPath("Mid")->getComponent<BoxCollider>();
  RaycastHit hit;
  mid.size = {2.f, 3.f, 2.f};  // top face from 3.5 up to 4.5
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider, &mid);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // The offset lifts the whole box by 1, so it spans 2.5 to 5.5 and the distance becomes 10 - 5.5
  // = 4.5.
  mid.center = {0.f, 1.f, 0.f};
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // Mid and Volume are now both triggers, which leaves Floor as the first solid below.
  mid.isTrigger = true;
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");
  // The opposite switch: Volume turns solid and its top at 6.5 stops the ray after 3.5.
  e.scene.findByPath("Volume")->getComponent<BoxCollider>()->isTrigger = false;
  ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Volume");
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace egg::test
