// Destroyed objects vanish from hooks, queries and handles at once; their memory goes later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_components.hpp"

namespace egg {
namespace {

using test::hookLog;
using test::TestRecorder;
using Lines = std::vector<std::string>;

// Destroys its own object on its first fixed step.
class TestSelfDestroy : public Component {
public:
  void onPhysicsStep() override {
    test::record("boom@" + std::to_string(time().frame));
    scene().destroy(gameObject());
  }
};

bool logged(const std::string& line) {
  auto& l = hookLog();
  return std::find(l.begin(), l.end(), line) != l.end();
}
int countOf(const std::string& line) {
  auto& l = hookLog();
  return static_cast<int>(std::count(l.begin(), l.end(), line));
}

class Destroy : public ::testing::Test {
protected:
  void SetUp() override {
    test::registerTestComponents();
    ComponentRegistry::instance().add<TestSelfDestroy>("TestSelfDestroy");
    hookLog().clear();
  }
  GameObject& makeObject(const std::string& name, GameObject* parent = nullptr) {
    GameObject& g = e.scene.createObject(name, parent);
    g.addComponent<TestRecorder>();
    return g;
  }
  Engine e;
};

TEST_F(Destroy, DestroyedMidStepGetsNoFurtherHookThatFrame) {
  GameObject& victim = e.scene.createObject("V");
  victim.addComponent<TestSelfDestroy>();
  victim.addComponent<TestRecorder>();  // after the destroyer: must miss even step 1
  makeObject("W");
  e.frame(0.001);  // starts everything, no fixed step yet
  hookLog().clear();

  e.frame(0.04);  // two fixed steps
  EXPECT_EQ(countOf("boom@2"), 1);
  EXPECT_FALSE(logged("V.onPhysicsStep@2"));
  EXPECT_FALSE(logged("V.onFrame@2"));
  EXPECT_FALSE(logged("V.onLateFrame@2"));
  EXPECT_EQ(countOf("W.onPhysicsStep@2"), 2);
  // The frame ends with the goodbye hooks, after everything else.
  ASSERT_GE(hookLog().size(), 2u);
  EXPECT_EQ(Lines(hookLog().end() - 2, hookLog().end()), (Lines{"V.onDisable@2", "V.onDestroy@2"}));
  EXPECT_EQ(e.scene.findByPath("V"), nullptr);
  EXPECT_EQ(e.scene.liveObjectCount(), 1u);
}

TEST_F(Destroy, QueriesAndHandlesForgetTheObjectAtOnceMemoryGoesAtFrameEnd) {
  GameObject& parent = makeObject("Parent");
  parent.setTag("Boss");
  GameObject& child = makeObject("Child", &parent);
  child.setTag("Minion");
  ObjectRef parentRef(&parent), childRef(&child);
  Ref<TestRecorder> childRec(child.getComponent<TestRecorder>());
  e.frame(0.001);
  ASSERT_EQ(e.scene.find<TestRecorder>(), parent.getComponent<TestRecorder>());
  ASSERT_EQ(e.scene.findWithTag("Minion"), &child);
  ASSERT_EQ(e.scene.findByPath("Parent/Child"), &child);
  ASSERT_TRUE(childRec);
  hookLog().clear();

  const size_t stored = e.scene.objects().size();
  e.scene.destroy(parent);
  e.scene.destroy(parent);  // twice is harmless
  e.scene.destroy(child);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(childRec.get(), nullptr);
  EXPECT_EQ(e.scene.find<TestRecorder>(), nullptr);
  EXPECT_TRUE(e.scene.findAll<TestRecorder>().empty());
  EXPECT_EQ(e.scene.findWithTag("Boss"), nullptr);
  EXPECT_EQ(e.scene.findWithTag("Minion"), nullptr);
  EXPECT_EQ(e.scene.findByPath("Parent"), nullptr);
  EXPECT_EQ(e.scene.findByPath("Parent/Child"), nullptr);
  EXPECT_EQ(e.scene.liveObjectCount(), 0u);
  // Still stored (and its goodbye hooks still to come) until the frame ends.
  EXPECT_EQ(e.scene.objects().size(), stored);
  EXPECT_TRUE(hookLog().empty());

  e.frame(0.001);
  EXPECT_EQ(hookLog(), (Lines{"Parent.onDisable@2", "Parent.onDestroy@2", "Child.onDisable@2", "Child.onDestroy@2"}));
  EXPECT_TRUE(e.scene.objects().empty());
  e.frame(0.001);
  EXPECT_EQ(hookLog().size(), 4u);  // nothing runs twice
}

TEST_F(Destroy, ComponentDestroyedAloneLeavesItsObject) {
  GameObject& g = makeObject("G");
  auto& other = g.addComponent<test::TestOther>();
  Ref<TestRecorder> rec(g.getComponent<TestRecorder>());
  e.frame(0.001);
  hookLog().clear();
  e.scene.destroy(*rec);
  EXPECT_FALSE(rec);
  EXPECT_EQ(g.getComponent<TestRecorder>(), nullptr);
  e.frame(0.001);
  EXPECT_EQ(hookLog(), (Lines{"G.onDisable@2", "G.onDestroy@2"}));
  EXPECT_EQ(g.components().size(), 1u);
  EXPECT_EQ(g.getComponent<test::TestOther>(), &other);
}

struct DelayCase {
  const char* name;
  std::vector<double> delays;  // destroy() calls in order, before the first frame
  float timeScale;
  int goneAfterFrame;  // -1: still there after 12 frames
};

class DelayedDestroy : public Destroy, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedDestroy, FallsDueInScaledTimeEarliestDeadlineWins) {
  const DelayCase& c = GetParam();
  GameObject& g = makeObject("G");
  ObjectRef ref(&g);
  e.time.timeScale = c.timeScale;
  for (double d : c.delays) e.scene.destroy(g, d);
  int gone = ref ? -1 : 0;
  for (int f = 1; f <= 12 && gone < 0; ++f) {
    hookLog().clear();
    e.frame(0.125);  // exact in binary: deadlines are met on the frame, not around it
    if (!ref) {
      gone = f;
      // It falls due as the clock passes the deadline: no frame hooks in that frame.
      EXPECT_FALSE(logged("G.onFrame@" + std::to_string(f))) << "frame " << f;
      EXPECT_TRUE(logged("G.onDestroy@" + std::to_string(f)));
    }
  }
  EXPECT_EQ(gone, c.goneAfterFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayedDestroy,
    ::testing::Values(DelayCase{"Single", {0.5}, 1.f, 4}, DelayCase{"LaterAskedFirst", {1.0, 0.5}, 1.f, 4},
                      DelayCase{"LaterAskedSecond", {0.5, 1.0}, 1.f, 4}, DelayCase{"HalfSpeed", {0.5}, 0.5f, 8},
                      DelayCase{"Stopped", {0.25}, 0.f, -1}, DelayCase{"NowAfterDelay", {1.0, 0}, 1.f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace egg
