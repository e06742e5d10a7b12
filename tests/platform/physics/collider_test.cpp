// A collider's shape compare, which the physics world makes of every collider every step to find
// the ones resized since: it must answer as comparing shape() does, for every kind and field.
#include "platform/physics/collider.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"

namespace egg {
namespace {

struct ShapeCase {
  const char* name;
  ShapeDesc desc;  // compared with each collider below
};

class ColliderShape : public ::testing::TestWithParam<ShapeCase> {
protected:
  ColliderShape() {
    registerPlatformComponents();
    GameObject& g = e.scene.createObject("Shapes");
    box = &g.addComponent<BoxCollider>();
    box->size = {2.f, 0.5f, 3.f};
    ball = &g.addComponent<SphereCollider>();
    ball->radius = 0.75f;
    capsule = &g.addComponent<CapsuleCollider>();
    capsule->radius = 0.25f;
    capsule->height = 1.5f;
  }
  Engine e;
  BoxCollider* box = nullptr;
  SphereCollider* ball = nullptr;
  CapsuleCollider* capsule = nullptr;
};

TEST_P(ColliderShape, AnswersAsComparingItsShape) {
  const ShapeDesc& d = GetParam().desc;
  for (const Collider* c :
       {static_cast<const Collider*>(box), static_cast<const Collider*>(ball), static_cast<const Collider*>(capsule)}) {
    EXPECT_EQ(c->hasShape(d), c->shape() == d) << "shape kind " << int(c->shape().kind);
  }
}

// Each collider's own shape, then each with one field off, then another kind with the same numbers.
INSTANTIATE_TEST_SUITE_P(Fields, ColliderShape,
                         ::testing::Values(ShapeCase{"Box", {ShapeKind::Box, {2.f, 0.5f, 3.f}}},
                                           ShapeCase{"BoxWider", {ShapeKind::Box, {2.5f, 0.5f, 3.f}}},
                                           ShapeCase{"BoxTaller", {ShapeKind::Box, {2.f, 0.6f, 3.f}}},
                                           ShapeCase{"BoxDeeper", {ShapeKind::Box, {2.f, 0.5f, 3.5f}}},
                                           ShapeCase{"Sphere", {ShapeKind::Sphere, {0.75f, 0.f, 0.f}}},
                                           ShapeCase{"SphereLarger", {ShapeKind::Sphere, {0.8f, 0.f, 0.f}}},
                                           ShapeCase{"SphereWithStrayParams", {ShapeKind::Sphere, {0.75f, 1.f, 0.f}}},
                                           ShapeCase{"Capsule", {ShapeKind::Capsule, {0.25f, 1.5f, 0.f}}},
                                           ShapeCase{"CapsuleWider", {ShapeKind::Capsule, {0.3f, 1.5f, 0.f}}},
                                           ShapeCase{"CapsuleTaller", {ShapeKind::Capsule, {0.25f, 2.f, 0.f}}},
                                           ShapeCase{"CapsuleWithStrayParam", {ShapeKind::Capsule, {0.25f, 1.5f, 1.f}}},
                                           ShapeCase{"SphereNumbersAsBox", {ShapeKind::Box, {0.75f, 0.f, 0.f}}},
                                           ShapeCase{"BoxNumbersAsCapsule", {ShapeKind::Capsule, {2.f, 0.5f, 3.f}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A field changed after the world took the shape up must show as a change, for each kind.
TEST(ColliderShapeChange, EveryFieldShows) {
  registerPlatformComponents();
  Engine e;
  GameObject& g = e.scene.createObject("Shapes");
  auto& box = g.addComponent<BoxCollider>();
  auto& ball = g.addComponent<SphereCollider>();
  auto& capsule = g.addComponent<CapsuleCollider>();
  const ShapeDesc boxWas = box.shape(), ballWas = ball.shape(), capsuleWas = capsule.shape();
  EXPECT_TRUE(box.hasShape(boxWas));
  EXPECT_TRUE(ball.hasShape(ballWas));
  EXPECT_TRUE(capsule.hasShape(capsuleWas));
  for (int axis = 0; axis < 3; ++axis) {
    box.size = boxWas.params;
    box.size[axis] += 0.125f;
    EXPECT_FALSE(box.hasShape(boxWas)) << "box axis " << axis;
  }
  ball.radius += 0.125f;
  EXPECT_FALSE(ball.hasShape(ballWas));
  capsule.radius += 0.125f;
  EXPECT_FALSE(capsule.hasShape(capsuleWas));
  capsule.radius = capsuleWas.params.x;
  capsule.height += 0.125f;
  EXPECT_FALSE(capsule.hasShape(capsuleWas));
}

}  // namespace
}  // namespace egg
