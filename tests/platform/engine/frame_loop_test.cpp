// Records the hooks of a few frames and compares the exact order with the frame contract.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "tests/support/test_components.hpp"

namespace egg {
namespace {

using test::hookLog;
using test::record;
using test::TestRecorder;
using Lines = std::vector<std::string>;

// Drives an Engine by hand with chosen time steps and compares the log its hooks leave behind with
// literal lists. Recorders, phase callbacks and routines write to one shared log, mostly with the
// frame counter as suffix, so "A.onStart@1" gives both order and frame. take() empties that log,
// so an expectation covers just what happened since the previous take(). Unused fixed-step time
// carries over, so the dt of earlier frames affects how many physics steps a later frame runs.
std::string at(const std::string& what, uint64_t frame) { return what + "@" + std::to_string(frame); }

// The line is taken by value because a coroutine keeps its parameters across the wait, while a
// reference to a temporary string would dangle after the first suspension. The frame is read after
// resuming, so the suffix names the frame in which the wait ended.
Routine logAfterSeconds(const Time* t, double s, std::string line) {
  co_await seconds(s);
  record(at(line, t->frame));
}
Routine logWhen(const Time* t, std::function<bool()> cond, std::string line) {
  co_await until(std::move(cond));
  record(at(line, t->frame));
}

class FrameOrder : public ::testing::Test {
protected:
  // The log outlives a single test, so lines left by an earlier one would otherwise head the first
  // comparison.
  void SetUp() override {
    test::registerTestComponents();
    hookLog().clear();
  }
  TestRecorder& makeRecorder(const std::string& name, GameObject* parent = nullptr) {
    return e.scene.createObject(name, parent).addComponent<TestRecorder>();
  }
  // Everything logged since the last call.
  Lines take() {
    Lines out = std::move(hookLog());
    // A moved-from vector has unspecified content; the clear is what guarantees an empty log.
    hookLog().clear();
    return out;
  }
  Engine e;
};

TEST_F(FrameOrder, PhasesRunInContractOrderOverSeveralFrames) {
  TestRecorder& a = makeRecorder("A");
  TestRecorder& b = makeRecorder("B");
  GameObject* bObj = &b.gameObject();
  ASSERT_TRUE(a.startRoutine("FrameWaiter"));
  ASSERT_TRUE(a.startRoutine("EndWaiter"));
  ASSERT_TRUE(a.startRoutine(logAfterSeconds(&e.time, 0.05, "A.seconds")));
  ASSERT_TRUE(a.startRoutine(logWhen(
      &e.time, [this] { return e.time.frame >= 2; }, "A.until")));
  // Although 0.04 is shorter than the 0.05 frames, the lists expect one A.Tick per frame and no
  // catch-up call.
  a.invokeRepeating("Tick", 0, 0.04);
  EXPECT_EQ(take(), (Lines{"A.onCreate@0", "A.onEnable@0", "B.onCreate@0", "B.onEnable@0"}));

  e.inputPhase = [this](Engine&) {
    record("input");
    // The counter moves on after the input phase: it still reads 1 here in the second frame, so C
    // is created @1 but started @2.
    if (e.time.frame == 1) makeRecorder("C");  // created during frame 2's input
  };
  e.physicsStep = [](Engine& en, float dt) {
    EXPECT_FLOAT_EQ(dt, 0.02f);
    record(at("physics", en.time.frame));
  };
  e.renderPhase = [bObj](Engine& en) {
    record(at("render", en.time.frame));
    // Destruction is deferred: B's onDisable and onDestroy come after A.routineEnd@3, at the very
    // end of the frame.
    if (en.time.frame == 3) en.scene.destroy(*bObj);
  };

  // Within a fixed step the components go first and the physics callback follows: n = 2 with A and
  // B appends A, B, physics, A, B, physics.
  auto steps = [](Lines& out, uint64_t f, const Lines& who, int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& w : who) out.push_back(at(w + ".onPhysicsStep", f));
      out.push_back(at("physics", f));
    }
  };
  auto each = [](Lines& out, uint64_t f, const Lines& who, const std::string& hook) {
    for (auto& w : who) out.push_back(at(w + "." + hook, f));
  };

  // dt 0.05 holds 2, 3 and 2 fixed steps of 0.02.
  Lines want{"input", "A.onStart@1", "B.onStart@1"};
  steps(want, 1, {"A", "B"}, 2);
  each(want, 1, {"A", "B"}, "onFrame");
  want.insert(want.end(), {"A.routineFrame@1", "A.seconds@1", "A.Tick@1"});
  each(want, 1, {"A", "B"}, "onLateFrame");
  want.insert(want.end(), {"render@1", "A.routineEnd@1"});
  e.frame(0.05);
  EXPECT_EQ(take(), want);

  want = {"input", "C.onCreate@1", "C.onEnable@1", "C.onStart@2"};
  // Frame 1 left 0.05 - 2 * 0.02 = 0.01 over, so 0.06 is available here and gives three steps;
  // nothing remains for frame 3, which gets two.
  steps(want, 2, {"A", "B", "C"}, 3);
  each(want, 2, {"A", "B", "C"}, "onFrame");
  want.insert(want.end(), {"A.routineFrame@2", "A.until@2", "A.Tick@2"});
  each(want, 2, {"A", "B", "C"}, "onLateFrame");
  want.insert(want.end(), {"render@2", "A.routineEnd@2"});
  e.frame(0.05);
  EXPECT_EQ(take(), want);

  want = {"input"};
  steps(want, 3, {"A", "B", "C"}, 2);
  each(want, 3, {"A", "B", "C"}, "onFrame");
  want.insert(want.end(), {"A.routineFrame@3", "A.Tick@3"});
  each(want, 3, {"A", "B", "C"}, "onLateFrame");
  want.insert(want.end(), {"render@3", "A.routineEnd@3", "B.onDisable@3", "B.onDestroy@3"});
  e.frame(0.05);
  EXPECT_EQ(take(), want);
}

TEST_F(FrameOrder, LoadRunsCreationHooksInSceneOrderOnlyForActiveObjects) {
  auto data = parseSceneText(R"({"objects": [
    {"name": "P", "components": [{"type": "TestRecorder"}], "children": [
      {"name": "Q", "components": [{"type": "TestRecorder"}]}]},
    {"name": "S", "active": false, "components": [{"type": "TestRecorder"}], "children": [
      {"name": "T", "components": [{"type": "TestRecorder"}]}]},
    {"name": "R", "components": [{"type": "TestRecorder"}, {"type": "TestRecorder", "label": "R2", "enabled": false}]}
  ]})",
                             "order.json");
  // S is inactive, which silences its child T as well. R2 is merely disabled on an active object,
  // so it gets onCreate without onEnable.
  loadScene(e, data);
  EXPECT_EQ(take(), (Lines{"P.onCreate@0", "P.onEnable@0", "Q.onCreate@0", "Q.onEnable@0", "R.onCreate@0",
                           "R.onEnable@0", "R2.onCreate@0"}));

  e.frame(0.01);  // no fixed step yet
  EXPECT_EQ(take(), (Lines{"P.onStart@1", "Q.onStart@1", "R.onStart@1", "P.onFrame@1", "Q.onFrame@1", "R.onFrame@1",
                           "P.onLateFrame@1", "Q.onLateFrame@1", "R.onLateFrame@1"}));

  // The inactive branch wakes up whole; its first frame starts it before any frame hook.
  e.scene.findByPath("S")->setActive(true);
  EXPECT_EQ(take(), (Lines{"S.onCreate@1", "S.onEnable@1", "T.onCreate@1", "T.onEnable@1"}));
  // The disabled component was created at load: switching it on only enables it.
  e.scene.findByPath("R")->components()[1]->setEnabled(true);
  EXPECT_EQ(take(), (Lines{"R2.onEnable@1"}));
  e.frame(0.001);
  Lines f2 = take();
  // Without this check begin() + 3 could run past the end of a short log.
  ASSERT_GE(f2.size(), 3u);
  EXPECT_EQ(Lines(f2.begin(), f2.begin() + 3), (Lines{"S.onStart@2", "T.onStart@2", "R2.onStart@2"}));
}

TEST_F(FrameOrder, TogglingObjectsAndComponentsSwitchesHooks) {
  TestRecorder& p = makeRecorder("P");
  TestRecorder& c = makeRecorder("C", &p.gameObject());
  TestRecorder& d = makeRecorder("D");
  e.frame(0.001);
  take();

  p.gameObject().setActive(false);
  EXPECT_EQ(take(), (Lines{"P.onDisable@1", "C.onDisable@1"}));
  d.setEnabled(false);
  EXPECT_EQ(take(), (Lines{"D.onDisable@1"}));
  d.setEnabled(false);  // no change, no hook
  EXPECT_TRUE(take().empty());

  // Neither the inactive branch nor the disabled component get step, frame or late hooks.
  e.frame(0.05);
  // By now 0.051 s have built up, enough for two fixed steps, so the empty log covers
  // onPhysicsStep too.
  EXPECT_TRUE(take().empty());

  // Coming back: enable only, no second create or start.
  p.gameObject().setActive(true);
  d.setEnabled(true);
  EXPECT_EQ(take(), (Lines{"P.onEnable@2", "C.onEnable@2", "D.onEnable@2"}));
  // A child switched off on its own stays off when the parent comes back.
  c.gameObject().setActive(false);
  p.gameObject().setActive(false);
  p.gameObject().setActive(true);
  // C is already off when P goes down, so P's switch gives C no second onDisable, and P's return
  // gives it no onEnable.
  EXPECT_EQ(take(), (Lines{"C.onDisable@2", "P.onDisable@2", "P.onEnable@2"}));
  EXPECT_FALSE(c.gameObject().activeInHierarchy());
  e.frame(0.001);
  EXPECT_EQ(take(), (Lines{"P.onFrame@3", "D.onFrame@3", "P.onLateFrame@3", "D.onLateFrame@3"}));
}

TEST_F(FrameOrder, ComponentAddedMidFrameStartsBeforeItsFirstHooks) {
  TestRecorder& a = makeRecorder("A");
  take();
  e.renderPhase = [this](Engine&) {
    if (e.time.frame == 1) makeRecorder("N");
  };
  e.frame(0.001);
  EXPECT_EQ(take(), (Lines{"A.onStart@1", "A.onFrame@1", "A.onLateFrame@1", "N.onCreate@1", "N.onEnable@1"}));
  e.frame(0.03);  // one fixed step: the newcomer starts before it
  EXPECT_EQ(take(), (Lines{"N.onStart@2", "A.onPhysicsStep@2", "N.onPhysicsStep@2", "A.onFrame@2", "N.onFrame@2",
                           "A.onLateFrame@2", "N.onLateFrame@2"}));
  // Added to an inactive object: nothing until it is switched on.
  a.gameObject().setActive(false);
  take();
  TestRecorder& late = a.gameObject().addComponent<TestRecorder>();
  // The label can still be set here since onCreate waits for activation; the later lines therefore
  // read "late".
  late.label = "late";
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(late.created());
  a.gameObject().setActive(true);
  EXPECT_EQ(take(), (Lines{"A.onEnable@2", "late.onCreate@2", "late.onEnable@2"}));
}

}  // namespace
}  // namespace egg
