// Cost of one fixed physics step in a scene shaped like the tower: twelve sinking, turning pieces
// of six platform boxes each, thirty trigger coins and the egg; and of the queries the game makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {
namespace {

struct Tower {
  // Declared before world, which is built on e.scene, so the engine is also destroyed after it.
  Engine e;
  PhysicsWorld world{e.scene};
  std::vector<GameObject*> pieces;
  GameObject* egg = nullptr;

  Tower() {
    registerPlatformComponents();
    int coins = 0;
    for (int p = 0; p < 12; ++p) {
      GameObject& piece = e.scene.createObject("Piece" + std::to_string(p));
      // Heights run from -25 to 30 in steps of 5, one piece at each.
      piece.transform().setPosition({0.f, -25.f + 5.f * p, 0.f});
      piece.transform().rotate(kUp, 37.f * p, Space::World);
      GameObject& core = e.scene.createObject("Core", &piece);
      core.addComponent<BoxCollider>().size = {5.f, 5.f, 5.f};
      for (int k = 0; k < 5; ++k) {
        GameObject& arc = e.scene.createObject("Arc", &piece);
        const float a = glm::radians(72.f * k);
        arc.transform().setLocalPosition({4.f * std::sin(a), -2.f + 1.f * k, 4.f * std::cos(a)});
        arc.transform().setLocalRotation(angleAxis(72.f * k, kUp));
        arc.addComponent<BoxCollider>().size = {2.5f, 0.3f, 3.f};
        // Three coins go on each piece until thirty exist, so the first ten pieces carry them and
        // the last two have none.
        if (coins < 30 && k < 3) {
          GameObject& coin = e.scene.createObject("Coin", &arc);
          coin.setTag("Coin");
          coin.transform().setLocalPosition({0.f, 0.8f, 0.f});
          auto& c = coin.addComponent<SphereCollider>();
          c.radius = 0.4f;
          c.isTrigger = true;
          ++coins;
        }
      }
      pieces.push_back(&piece);
    }
    egg = &e.scene.createObject("Egg");
    egg->setTag("Player");
    egg->transform().setPosition({0.f, 8.f, 4.f});
    auto& cap = egg->addComponent<CapsuleCollider>();
    cap.radius = 0.45f;
    cap.height = 1.2f;
    auto& rb = egg->addComponent<Rigidbody>();
    rb.useGravity = false;
    // With x, z and rotation frozen, physics can move the egg only up and down.
    rb.freezePositionX = rb.freezePositionZ = rb.freezeRotation = true;
    // One step is run here, outside the timed loops; the ray and overlap benchmarks take no step
    // of their own, so they query the world as this one leaves it.
    world.step(0.02f);
  }

  // What the game does between two steps: every piece sinks and turns, the egg is pulled down.
  void advance() {
    for (GameObject* p : pieces) {
      Transform& t = p->transform();
      t.translate({0.f, -1.3f * 0.02f, 0.f}, Space::World);
      t.rotate(kUp, 40.f * 0.02f, Space::World);
      // The jump of 60 is twelve pieces times their spacing of 5, so a piece that sinks below -30
      // rejoins above the highest one with the gaps unchanged. At 0.026 a step, the lowest piece
      // first wraps after about 190 steps.
      if (t.position().y < -30.f) t.translate({0.f, 60.f, 0.f}, Space::World);
    }
    // Putting the egg back at 10 keeps it among the pieces however many iterations the benchmark
    // runs.
    if (egg->transform().position().y < -20.f) egg->transform().setPosition({0.f, 10.f, 4.f});
    // Gravity is off for this body, so this force is its downward pull and has to be added again
    // before each step.
    egg->getComponent<Rigidbody>()->addForce({0.f, -20.f, 0.f}, ForceMode::Acceleration);
  }
};

void BM_TowerStep(benchmark::State& state) {
  Tower tower;
  for (auto _ : state) {
    // The moves made by advance() fall inside the timed loop, so the reported figure covers them
    // as well as the step.
    tower.advance();
    tower.world.step(0.02f);
  }
}
BENCHMARK(BM_TowerStep)->Unit(benchmark::kMicrosecond);

void BM_GroundRay(benchmark::State& state) {
  Tower tower;
  RaycastHit hit;
  for (auto _ : state) {
    const Transform& t = tower.egg->transform();
    // The tower is never advanced here, so each iteration casts the same ray, 1.1 long, from the
    // egg's position.
    benchmark::DoNotOptimize(tower.world.raycast(t.position(), -t.up(), 1.1f, hit));
  }
}
BENCHMARK(BM_GroundRay)->Unit(benchmark::kMicrosecond);

void BM_HazardOverlap(benchmark::State& state) {
  Tower tower;
  // Kept outside the loop so that storage grown by one query can serve the next.
  std::vector<Collider*> found;
  for (auto _ : state) {
    tower.world.overlapSphere({1.f, 6.f, 3.f}, 3.f, kAllLayers, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_HazardOverlap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace egg
