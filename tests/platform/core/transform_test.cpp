// World values through a parent, own-axis moves and turns, reparenting.
#include "platform/core/transform.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"

namespace egg {
namespace {

void expectNear(const vec3& got, const vec3& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
void expectSameTurn(const quat& got, const quat& want) {
  EXPECT_GT(std::fabs(glm::dot(got, want)), 1.f - 1e-5f) << "rotations differ";
}

class Transforms : public ::testing::Test {
protected:
  Transform& make(const char* name, GameObject* parent = nullptr) {
    return e.scene.createObject(name, parent).transform();
  }
  Engine e;
};

TEST_F(Transforms, WorldValuesComposeThroughTheParent) {
  Transform& p = make("P");
  p.setLocalPosition({10, 0, 0});
  p.setLocalRotation(angleAxis(90, kUp));  // local +z points to world +x
  p.setLocalScale({2, 2, 2});
  Transform& c = make("C", &p.gameObject());
  c.setLocalPosition({0, 1, 1});
  c.setLocalRotation(angleAxis(90, kRight));

  expectNear(c.position(), {12, 2, 0});
  expectSameTurn(c.rotation(), angleAxis(90, kUp) * angleAxis(90, kRight));
  expectNear(c.lossyScale(), {2, 2, 2});
  expectNear(c.transformPoint({0, 0, 1}), c.position() + c.rotation() * vec3(0, 0, 2));
  expectNear(p.transformPoint({1, 0, 0}), {10, 0, -2});
  expectNear(p.inverseTransformPoint(p.transformPoint({3, -1, 2})), {3, -1, 2});
  // Up and forward follow the world rotation: the child is pitched down 90 degrees, then yawed.
  expectNear(c.forward(), {0, -1, 0});
  expectNear(c.up(), {1, 0, 0});

  c.setPosition({0, 0, 0});
  expectNear(c.position(), {0, 0, 0});
  expectNear(c.localPosition(), {0, 0, -5});
  c.setRotation(quat(1, 0, 0, 0));
  expectSameTurn(c.rotation(), quat(1, 0, 0, 0));
}

TEST_F(Transforms, TranslateAndRotateUseOwnAxesOrTheWorlds) {
  Transform& t = make("T");
  t.setLocalRotation(angleAxis(90, kUp));
  t.translate({0, 0, 2});  // own forward is world +x
  expectNear(t.position(), {2, 0, 0});
  t.translate({0, 0, 2}, Space::World);
  expectNear(t.position(), {2, 0, 2});

  // Pitch about the own right axis (world -z here), not the world's x.
  t.rotate(kRight, 90);
  expectNear(t.forward(), {0, -1, 0});
  expectSameTurn(t.rotation(), angleAxis(90, kUp) * angleAxis(90, kRight));
  Transform& w = make("W");
  w.setLocalRotation(angleAxis(90, kUp));
  w.rotate(kRight, 90, Space::World);
  expectSameTurn(w.rotation(), angleAxis(90, kRight) * angleAxis(90, kUp));
}

TEST_F(Transforms, RotateAroundAPointMovesAndTurns) {
  Transform& t = make("T");
  t.setPosition({5, 1, 0});
  t.rotateAround({3, 0, 0}, kUp, 90);
  expectNear(t.position(), {3, 1, -2});
  expectNear(t.forward(), {1, 0, 0});
  // Four quarter turns bring it home.
  for (int i = 0; i < 3; ++i) t.rotateAround({3, 0, 0}, kUp, 90);
  expectNear(t.position(), {5, 1, 0});
  expectNear(t.forward(), kForward);
}

TEST_F(Transforms, SetParentKeepsWorldUnlessAskedNot) {
  Transform& p = make("P");
  p.setLocalPosition({1, 2, 3});
  p.setLocalRotation(angleAxis(45, kUp));
  p.setLocalScale({2, 2, 2});
  Transform& c = make("C");
  c.setLocalPosition({4, 0, 0});
  c.setLocalRotation(angleAxis(30, kRight));
  c.setLocalScale({3, 3, 3});

  c.setParent(&p);
  expectNear(c.position(), {4, 0, 0});
  expectSameTurn(c.rotation(), angleAxis(30, kRight));
  expectNear(c.lossyScale(), {3, 3, 3});
  EXPECT_TRUE(c.isChildOf(p));
  EXPECT_EQ(p.find("C"), &c);

  c.setParent(nullptr);
  expectNear(c.position(), {4, 0, 0});
  expectNear(c.localScale(), {3, 3, 3});
  EXPECT_TRUE(p.children().empty());
  // Taken out of the hierarchy it stays a live, active object.
  EXPECT_TRUE(c.gameObject().activeInHierarchy());

  Transform& d = make("D");
  d.setLocalPosition({1, 0, 0});
  d.setParent(&p, false);
  expectNear(d.localPosition(), {1, 0, 0});
  expectNear(d.position(), p.transformPoint({1, 0, 0}));
}

TEST_F(Transforms, RefusesToParentUnderItsOwnDescendant) {
  Transform& a = make("A");
  Transform& b = make("B", &a.gameObject());
  a.setParent(&b);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(e.scene.findByPath("A/B"), &b.gameObject());
}

TEST_F(Transforms, ChildMadeUnderAParentStaysActiveWhenUnparented) {
  Transform& a = make("A");
  Transform& b = make("B", &a.gameObject());
  b.setParent(nullptr);
  EXPECT_TRUE(b.gameObject().activeInHierarchy());
  a.gameObject().setActive(false);
  EXPECT_TRUE(b.gameObject().activeInHierarchy());
  EXPECT_EQ(e.scene.findByPath("B"), &b.gameObject());
}

TEST_F(Transforms, VersionBumpsOnEveryLocalChange) {
  Transform& t = make("T");
  uint32_t v = t.version();
  t.setLocalPosition({1, 0, 0});
  t.rotate(kUp, 10);
  t.setLocalScale({2, 2, 2});
  EXPECT_EQ(t.version(), v + 3);
}

// World values are cached: every way a pose can change above an object must reach it.
TEST_F(Transforms, CachedWorldPosesFollowEveryChangeAbove) {
  Transform& top = make("Top");
  Transform& mid = make("Mid", &top.gameObject());
  Transform& leaf = make("Leaf", &mid.gameObject());
  Transform& other = make("Other");
  mid.setLocalPosition({0, 1, 0});
  leaf.setLocalPosition({0, 0, 2});
  other.setLocalPosition({100, 0, 0});
  expectNear(leaf.position(), {0, 1, 2});
  const uint64_t stamp = leaf.worldStamp();

  top.setLocalPosition({5, 0, 0});  // two levels up
  expectNear(leaf.position(), {5, 1, 2});
  EXPECT_NE(leaf.worldStamp(), stamp);
  expectNear(leaf.transformPoint({0, 0, 1}), {5, 1, 3});
  top.setLocalRotation(angleAxis(90.f, kUp));
  expectNear(leaf.position(), {7, 1, 0});
  expectSameTurn(leaf.rotation(), angleAxis(90.f, kUp));
  top.setLocalScale(vec3(2.f));
  expectNear(leaf.lossyScale(), vec3(2.f));
  expectNear(leaf.worldMatrix()[3], {9, 2, 0});

  // Moved under another top without keeping its place, then cut loose with its destroyed parent.
  mid.setParent(&other, false);
  expectNear(leaf.position(), {100, 1, 2});
  const uint32_t seen = other.descendantVersion();
  leaf.setLocalPosition({0, 0, 3});
  EXPECT_NE(other.descendantVersion(), seen);  // a change below a top is seen at the top
  e.scene.destroy(mid.gameObject());
  expectNear(leaf.position(), {0, 1, 3});  // Other no longer moves it
}

}  // namespace
}  // namespace egg
