#pragma once
// A physics world on real Bullet in a bare engine, with the scene helpers and test components the
// physics tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg::test {

inline constexpr double kFrame = 1.0 / 60.0;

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

}  // namespace egg::test
