// Routines: when each wait resumes, and that ending a routine really frees its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_components.hpp"

namespace egg {
namespace {

using test::hookLog;
using test::record;
using test::TestRecorder;
using Lines = std::vector<std::string>;

// Lives in a routine frame; its destructor proves the frame was destroyed.
struct FrameProbe {
  std::string name;
  explicit FrameProbe(std::string n) : name(std::move(n)) {}
  ~FrameProbe() { record(name + " gone"); }
};

Routine stepsOneFramePerLine(const Time* t) {
  FrameProbe probe("steps");
  record("first step");
  for (;;) {
    co_await nextFrame();
    record("step@" + std::to_string(t->frame));
  }
}

using WaitMaker = std::function<WaitAwaiter()>;
Routine waitOnce(const Time* t, WaitMaker wait, int* resumedAt) {
  co_await wait();
  *resumedAt = static_cast<int>(t->frame);
}

enum class Ending { Deactivate, Destroy };
// Ends its own object from inside a step, then keeps running until it suspends.
Routine endsItsOwnObject(Component* self, Ending how, bool inFirstStep) {
  FrameProbe probe("self-ender");
  if (!inFirstStep) co_await nextFrame();
  if (how == Ending::Deactivate)
    self->gameObject().setActive(false);
  else
    self->scene().destroy(self->gameObject());
  record("ran on after ending " + self->gameObject().name());
  co_await nextFrame();
  record("resumed after its end");
}

// Three routines, each started from inside the one before; the innermost destroys the outermost's
// object and finishes. The outer two are still mid-step: their frames must outlive that.
Routine innermost(GameObject* victim) {
  victim->scene().destroy(*victim);
  record("inner done");
  co_return;
}
Routine middle(Component* host, GameObject* victim) {
  FrameProbe probe("middle");
  host->startRoutine(innermost(victim));
  record("middle on");
  co_await nextFrame();
  record("middle resumed");
}
Routine outer(Component* self, Component* host) {
  FrameProbe probe("outer");
  host->startRoutine(middle(host, &self->gameObject()));
  record("outer on");  // its frame must still be here
  co_await nextFrame();
  record("outer resumed");
}

class Routines : public ::testing::Test {
protected:
  void SetUp() override {
    test::registerTestComponents();
    hookLog().clear();
    rec = &e.scene.createObject("Owner").addComponent<TestRecorder>();
    hookLog().clear();
  }
  // The log without the recorder's own hook lines ("Owner.onFrame@3" and the like).
  static Lines routineLines() {
    Lines out;
    for (auto& l : hookLog())
      if (l.find(".on") == std::string::npos) out.push_back(l);
    return out;
  }
  void frames(int n, double dt = 0.125) {
    for (int i = 0; i < n; ++i) e.frame(dt);
  }
  Engine e;
  TestRecorder* rec = nullptr;
};

TEST_F(Routines, FirstStepRunsInsideStartThenOneStepPerFrame) {
  ASSERT_TRUE(rec->startRoutine(stepsOneFramePerLine(&e.time)));
  EXPECT_EQ(hookLog(), (Lines{"first step"}));
  EXPECT_EQ(e.routines.runningOf(rec), 1u);
  frames(2);
  EXPECT_EQ(routineLines(), (Lines{"first step", "step@1", "step@2"}));
  // A routine that finishes in its first step is not kept.
  EXPECT_FALSE(rec->startRoutine([]() -> Routine { co_return; }()));
  EXPECT_EQ(e.routines.runningOf(rec), 1u);
}

struct WaitCase {
  const char* name;
  WaitMaker wait;
  float timeScale;
  int resumesOnFrame;  // 0: not within 10 frames
};

class RoutineWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeOnTheExpectedFrame) {
  const WaitCase& c = GetParam();
  e.time.timeScale = c.timeScale;
  int resumedAt = 0;
  ASSERT_TRUE(rec->startRoutine(waitOnce(&e.time, c.wait, &resumedAt)));
  for (int f = 1; f <= 10 && resumedAt == 0; ++f) {
    e.frame(0.125);
    if (f < c.resumesOnFrame || c.resumesOnFrame == 0) {
      EXPECT_EQ(resumedAt, 0) << "frame " << f;
    }
  }
  EXPECT_EQ(resumedAt, c.resumesOnFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineWaits,
    ::testing::Values(WaitCase{"ScaledSeconds", [] { return seconds(0.5); }, 1.f, 4},
                      WaitCase{"ScaledSecondsAtHalfSpeed", [] { return seconds(0.5); }, 0.5f, 8},
                      WaitCase{"ScaledSecondsHeldAtScaleZero", [] { return seconds(0.25); }, 0.f, 0},
                      WaitCase{"RealSecondsGoOnAtScaleZero", [] { return realSeconds(0.5); }, 0.f, 4},
                      WaitCase{"NextFrame", [] { return nextFrame(); }, 1.f, 1},
                      WaitCase{"NextFrameAtScaleZero", [] { return nextFrame(); }, 0.f, 1},
                      WaitCase{"EndOfFrame", [] { return endOfFrame(); }, 1.f, 1},
                      WaitCase{"UntilNeverTrue", [] { return until([] { return false; }); }, 1.f, 0},
                      WaitCase{"UntilAlreadyTrue", [] { return until([] { return true; }); }, 1.f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, UntilResumesOnTheFrameItsConditionTurnsTrue) {
  bool open = false;
  int resumedAt = 0;
  ASSERT_TRUE(rec->startRoutine(waitOnce(&e.time, [&open] { return until([&open] { return open; }); }, &resumedAt)));
  frames(3);
  EXPECT_EQ(resumedAt, 0);
  open = true;
  frames(1);
  EXPECT_EQ(resumedAt, 4);
}

TEST_F(Routines, EndedWithTheOwnerAndTheirFramesFreed) {
  for (Ending how : {Ending::Deactivate, Ending::Destroy}) {
    SCOPED_TRACE(how == Ending::Deactivate ? "deactivate" : "destroy");
    GameObject& g = e.scene.createObject("Holder");
    auto& holder = g.addComponent<TestRecorder>();
    ASSERT_TRUE(holder.startRoutine(stepsOneFramePerLine(&e.time)));
    frames(1);
    hookLog().clear();
    if (how == Ending::Deactivate)
      g.setActive(false);
    else
      e.scene.destroy(g);
    // Frame gone at once (the probe's destructor ran), not merely skipped.
    EXPECT_EQ(routineLines(), (Lines{"steps gone"}));
    EXPECT_EQ(e.routines.runningOf(&holder), 0u);
    if (how == Ending::Deactivate) g.setActive(true);  // coming back does not revive it
    frames(2);
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), std::string("steps gone")), 1);
    for (auto& line : hookLog()) EXPECT_NE(line.rfind("step@", 0), 0u) << line;
    if (how == Ending::Deactivate) e.scene.destroy(g);
    frames(1);
    hookLog().clear();
  }
}

struct SelfEndCase {
  const char* name;
  Ending how;
  bool inFirstStep;
};

class RoutineEndsItsOwner : public Routines, public ::testing::WithParamInterface<SelfEndCase> {};

TEST_P(RoutineEndsItsOwner, StepFinishesThenFrameIsDestroyed) {
  const SelfEndCase& c = GetParam();
  rec->startRoutine(endsItsOwnObject(rec, c.how, c.inFirstStep));
  frames(3);
  // The step ran to its suspension point and only then was the frame destroyed.
  EXPECT_EQ(routineLines(), (Lines{"ran on after ending Owner", "self-ender gone"}));
  EXPECT_EQ(e.routines.running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineEndsItsOwner,
                         ::testing::Values(SelfEndCase{"DeactivateInFirstStep", Ending::Deactivate, true},
                                           SelfEndCase{"DeactivateLater", Ending::Deactivate, false},
                                           SelfEndCase{"DestroyInFirstStep", Ending::Destroy, true},
                                           SelfEndCase{"DestroyLater", Ending::Destroy, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, NestedStartsKeepEveryFrameOnTheStackAlive) {
  auto& host = e.scene.createObject("Host").addComponent<test::TestOther>();
  rec->startRoutine(outer(rec, &host));
  EXPECT_EQ(routineLines(), (Lines{"inner done", "middle on", "outer on", "outer gone"}));
  frames(1);
  EXPECT_EQ(routineLines(), (Lines{"inner done", "middle on", "outer on", "outer gone", "middle resumed", "middle gone"}));
  EXPECT_EQ(e.routines.running(), 0u);
}

TEST_F(Routines, DisablingTheComponentKeepsItsRoutines) {
  ASSERT_TRUE(rec->startRoutine(stepsOneFramePerLine(&e.time)));
  frames(1);
  rec->setEnabled(false);
  hookLog().clear();
  frames(2);
  EXPECT_EQ(hookLog(), (Lines{"step@2", "step@3"}));
}

TEST_F(Routines, InactiveOwnerCannotStartOne) {
  rec->gameObject().setActive(false);
  hookLog().clear();
  EXPECT_FALSE(rec->startRoutine(stepsOneFramePerLine(&e.time)));
  // Not a single step ran; the unstarted frame is freed (the sanitizer build reports a leak).
  EXPECT_TRUE(hookLog().empty());
}

TEST_F(Routines, StartedByNameThroughTheMethodRegistry) {
  hookLog().clear();
  EXPECT_TRUE(rec->startRoutine("FrameWaiter"));
  EXPECT_TRUE(rec->callMethod("EndWaiter"));
  EXPECT_FALSE(rec->startRoutine("NoSuchRoutine"));
  EXPECT_FALSE(rec->callMethod("NoSuchMethod"));
  EXPECT_EQ(e.routines.runningOf(rec), 2u);
  frames(1, 0.001);
  EXPECT_EQ(hookLog(), (Lines{"Owner.onStart@1", "Owner.onFrame@1", "Owner.routineFrame@1", "Owner.onLateFrame@1",
                              "Owner.routineEnd@1"}));
}

TEST_F(Routines, StopAllRoutinesFreesThem) {
  ASSERT_TRUE(rec->startRoutine(stepsOneFramePerLine(&e.time)));
  frames(1);
  rec->stopAllRoutines();
  EXPECT_EQ(hookLog().back(), "steps gone");
  EXPECT_EQ(e.routines.running(), 0u);
}

struct RepeatCase {
  const char* name;
  double delay, interval;  // interval < 0: a single invoke
  float timeScale;
  std::vector<int> callsAfterFrame;  // Count calls after frames 1, 2, ...
};

class TimedRepeats : public Routines, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(TimedRepeats, CallTheMethodByNameInScaledTime) {
  const RepeatCase& c = GetParam();
  e.time.timeScale = c.timeScale;
  if (c.interval < 0)
    rec->invoke("Count", c.delay);
  else
    rec->invokeRepeating("Count", c.delay, c.interval);
  std::vector<int> seen;
  for (size_t f = 0; f < c.callsAfterFrame.size(); ++f) {
    e.frame(0.125);
    seen.push_back(rec->calls);
  }
  EXPECT_EQ(seen, c.callsAfterFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimedRepeats,
    ::testing::Values(RepeatCase{"DelayThenInterval", 0.25, 0.5, 1.f, {0, 1, 1, 1, 1, 2, 2, 2, 2, 3}},
                      RepeatCase{"NoDelayEveryFrame", 0, 0.125, 1.f, {1, 2, 3, 4}},
                      RepeatCase{"Once", 0.25, -1, 1.f, {0, 1, 1, 1, 1, 1}},
                      RepeatCase{"StoppedAtScaleZero", 0, 0.125, 0.f, {1, 1, 1, 1}},
                      RepeatCase{"HalfSpeed", 0.25, 0.25, 0.5f, {0, 0, 0, 1, 1, 1, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, CancelInvokesStopsThem) {
  rec->invokeRepeating("Count", 0, 0.125);
  rec->invokeRepeating("Tick", 0, 0.125);
  frames(2);
  EXPECT_EQ(rec->calls, 2);
  EXPECT_TRUE(rec->isInvoking("Count"));
  rec->cancelInvoke("Count");
  EXPECT_FALSE(rec->isInvoking("Count"));
  EXPECT_TRUE(rec->isInvoking("Tick"));
  frames(2);
  EXPECT_EQ(rec->calls, 2);
  rec->cancelInvokes();
  EXPECT_FALSE(rec->isInvoking("Tick"));
  hookLog().clear();
  frames(2);
  for (auto& line : hookLog()) EXPECT_EQ(line.find("Tick"), std::string::npos) << line;
  // Destroying the owner ends them too.
  rec->invokeRepeating("Count", 0, 0.125);
  e.scene.destroy(rec->gameObject());
  EXPECT_FALSE(rec->isInvoking("Count"));
}

}  // namespace
}  // namespace egg
