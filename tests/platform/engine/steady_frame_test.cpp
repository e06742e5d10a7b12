// A steady frame allocates nothing in the parts the engine runs for it: trigger probes of a
// body resting in a volume, sphere queries into a reused buffer, a routine started every
// frame, and a preference handed to a real store in every frame (its commits, a few a second,
// are SQLite's to allocate in).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/component_registry.hpp"
#include "platform/core/routine.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// What a hazard and the distance meter do in play, every frame.
class SteadyWork final : public Component {
public:
  void onFrame() override {
    engine().physics()->overlapSphere(transform().position(), 2.f, kAllLayers, found);
    startRoutine(Blink());
    engine().prefs().setFloat("PlayerBestDistance", static_cast<float>(++frames));
  }
  Routine Blink() {
    co_await nextFrame();
    ++blinks;
  }
  std::vector<Collider*> found;
  int frames = 0;
  int blinks = 0;
};

TEST(SteadyFrame, AllocatesNothingOnceWarm) {
  if (!test::countingHeapAllocations()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
  registerPlatformComponents();
  ComponentRegistry::instance().add<SteadyWork>("TestSteadyWork");
  test::TempFolder folder;
  auto store = PreferenceStore::open(folder.file("prefs.db"));
  ASSERT_FALSE(store->inMemory());
  // The store's clock follows the frames, as it would at 60 frames a second.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  store->useClock([&now] { return now; });
  auto frame = [&](Engine& e) {
    now += std::chrono::microseconds(16667);
    e.frame(kFrame);
  };
  Engine e;
  e.wirePrefs(*store);
  PhysicsWorld world{e.scene};

  // A tower piece: floor, wall and two coins under one top object, one compound each kind.
  GameObject& piece = e.scene.createObject("Piece", nullptr);
  auto addBox = [&](const char* name, vec3 pos, vec3 size, bool trigger) {
    GameObject& g = e.scene.createObject(name, &piece);
    g.transform().setPosition(pos);
    auto& c = g.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
  };
  addBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
  addBox("Wall", {3, 1, 0}, {1, 2, 4}, false);
  addBox("Volume", {0, 1, 0}, {3, 3, 3}, true);
  addBox("Coin", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
  GameObject& egg = e.scene.createObject("Egg", nullptr);
  egg.transform().setPosition({0, 0.5f, 0});
  egg.addComponent<SphereCollider>().radius = 0.5f;
  auto& rb = egg.addComponent<Rigidbody>();
  rb.freezePositionX = rb.freezePositionZ = rb.freezeRotation = true;
  auto& work = egg.addComponent<SteadyWork>();

  for (int i = 0; i < 60; ++i) frame(e);  // pools and kept pairs warm up
  ASSERT_FALSE(work.found.empty()) << "the query must meet something to show anything";
  // SQLite allocates a few blocks of its own in each commit, at most ten a second: those frames
  // are counted apart.
  const uint64_t commits = store->commitCount();
  uint64_t made = 0;
  int committing = 0;
  for (int i = 0; i < 600; ++i) {
    const uint64_t before = test::heapAllocations();
    const uint64_t commitsBefore = store->commitCount();
    frame(e);
    if (store->commitCount() != commitsBefore) {
      ++committing;
      continue;
    }
    made += test::heapAllocations() - before;
  }
  EXPECT_EQ(made, 0u) << "over " << 600 - committing << " steady frames without a commit";
  EXPECT_GE(work.blinks, 600);
  EXPECT_GT(committing, 50) << "the store committed on its rhythm meanwhile";
  EXPECT_LE(committing, 100);
  EXPECT_EQ(store->commitCount() - commits, static_cast<uint64_t>(committing));
}

}  // namespace
}  // namespace egg
