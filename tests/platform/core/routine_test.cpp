// Routines: when each wait resumes, and that ending a routine really frees its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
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

// Loops until something outside ends it, so "steps gone" in the log means its frame was destroyed
// from outside. The clock is read through the pointer at each step and must outlive the routine.
Routine stepsOneFramePerLine(const Time* t) {
  FrameProbe probe("steps");
  record("first step");
  for (;;) {
    co_await nextFrame();
    record("step@" + std::to_string(t->frame));
  }
}

using WaitMaker = std::function<WaitAwaiter()>;
// Takes a function that makes the wait, so the wait is created inside the running routine. The
// function is a by-value parameter and therefore lives in the frame; resumedAt is written through
// a pointer and must outlive the routine.
Routine waitOnce(const Time* t, WaitMaker wait, int* resumedAt) {
  co_await wait();
  *resumedAt = static_cast<int>(t->frame);
}

enum class Ending { Deactivate, Destroy };
// Ends its own object from inside a step, then keeps running until it suspends.
Routine endsItsOwnObject(Component* self, Ending how, bool inFirstStep) {
  FrameProbe probe("self-ender");
  // Without this wait the object is ended while startRoutine is still on the stack; with it, the
  // end comes from a step run by the frame loop.
  if (!inFirstStep) co_await nextFrame();
  if (how == Ending::Deactivate)
    self->gameObject().setActive(false);
  else
    self->scene().destroy(self->gameObject());
  // The name is read after the object was ended, so the object has to stay readable until this
  // step suspends.
  record("ran on after ending " + self->gameObject().name());
  co_await nextFrame();
  // Logged only if the routine were resumed after its owner's end; the expected logs leave this
  // line out.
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
  // Middle runs on the other component, so destroying this routine's object ends this routine but
  // not middle.
  host->startRoutine(middle(host, &self->gameObject()));
  record("outer on");  // its frame must still be here
  co_await nextFrame();
  record("outer resumed");
}

// The same steps with the same waits, written inline or split over awaited routines two deep.
void mark(const char* step, const Time* t) { record(std::string(step) + "@" + std::to_string(t->frame)); }
// With frames of 0.125 s both 0.25 s waits take two frames. Started at frame 0, the marks fall on
// a@0, b@2, c@2, d@4, e@5 and f@8.
Routine allWaitsInline(const Time* t) {
  mark("a", t);
  co_await seconds(0.25);
  mark("b", t);
  co_await endOfFrame();
  mark("c", t);
  co_await realSeconds(0.25);
  mark("d", t);
  co_await nextFrame();
  mark("e", t);
  co_await until([t] { return t->frame >= 8; });
  mark("f", t);
}
Routine waitsThenEnds(const Time* t) {
  co_await nextFrame();
  mark("e", t);
}
Routine realWaitThenGrandchild(const Time* t) {
  co_await realSeconds(0.25);
  mark("d", t);
  co_await waitsThenEnds(t);
}
// Ends right after its last wait without a mark; the awaiting routine records "c" in the same
// step, which shows that returning from a child costs no extra frame.
Routine scaledWaitAndEndOfFrame(const Time* t) {
  co_await seconds(0.25);
  mark("b", t);
  co_await endOfFrame();
}
// Spreads the waits of allWaitsInline over three levels: this routine, its children and a
// grandchild. Marks and waits must keep the same order as there, because the two logs are compared
// line by line.
Routine allWaitsNested(const Time* t) {
  mark("a", t);
  co_await scaledWaitAndEndOfFrame(t);
  mark("c", t);
  co_await realWaitThenGrandchild(t);
  co_await until([t] { return t->frame >= 8; });
  mark("f", t);
}

// Adds one level around waitOnce. The wait function is moved on into the child's frame, and the
// line after the await shows in which frame the parent continues.
Routine awaitsOnce(const Time* t, WaitMaker wait, int* resumedAt) {
  FrameProbe probe("parent");
  co_await waitOnce(t, std::move(wait), resumedAt);
  record("parent on@" + std::to_string(t->frame));
}

Routine endsAtOnce() {
  record("child ran");
  co_return;
}
Routine awaitsOneThatEndsAtOnce(const Time* t) {
  record("before");
  co_await endsAtOnce();
  co_await Routine();  // nothing to run: goes straight on
  record("after");
  co_await nextFrame();
  mark("resumed", t);
}

Routine childStepsEveryFrame(const Time* t) {
  FrameProbe probe("child");
  for (;;) {
    co_await nextFrame();
    mark("child step", t);
  }
}
// The child never finishes, so this routine stays suspended at the await and its last line is not
// reached. Both frames can then be freed only by ending the chain from outside.
Routine awaitsEndlessChild(const Time* t) {
  FrameProbe probe("parent");
  co_await childStepsEveryFrame(t);
  record("parent resumed");
}

// Does from one level down what endsItsOwnObject does directly: the owner ends while the child is
// mid-step and the parent waits for it.
Routine childEndsItsOwner(Component* self, Ending how) {
  FrameProbe probe("child");
  co_await nextFrame();
  if (how == Ending::Deactivate)
    self->gameObject().setActive(false);
  else
    self->scene().destroy(self->gameObject());
  record("child ran on");
  co_await nextFrame();
  record("child resumed after its end");
}
Routine awaitsChildThatEndsItsOwner(Component* self, Ending how) {
  FrameProbe probe("parent");
  co_await childEndsItsOwner(self, how);
  record("parent resumed after its end");
}

struct ChildFailure : std::runtime_error {
  ChildFailure() : std::runtime_error("child failed") {}
};
Routine throwsAfterAWait() {
  FrameProbe probe("child");
  // Waiting first makes the exception leave a later frame step rather than the startRoutine call.
  co_await nextFrame();
  throw ChildFailure();
}
Routine awaitsOneThatThrows() {
  FrameProbe probe("parent");
  co_await throwsAfterAWait();
  record("parent went on past the failure");
}

// Gives each test a fresh engine and one recorder component named Owner to start routines on.
// Steps and hooks write to the shared hookLog, so the order of its lines is what most expectations
// compare.
class Routines : public ::testing::Test {
protected:
  void SetUp() override {
    test::registerTestComponents();
    hookLog().clear();
    rec = &e.scene.createObject("Owner").addComponent<TestRecorder>();
    // The first clear drops lines left by earlier tests, this one whatever creating the recorder
    // logged, so tests begin with an empty log.
    hookLog().clear();
  }
  // The log without the recorder's own hook lines ("Owner.onFrame@3" and the like).
  static Lines routineLines() {
    Lines out;
    for (auto& l : hookLog())
      if (l.find(".on") == std::string::npos) out.push_back(l);
    return out;
  }
  // The default step of 0.125 s is exact in binary, so sums such as 4 * 0.125 reach a 0.5 s delay
  // without rounding and frame numbers can be compared exactly.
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
  // Start ran the code up to the first wait; the first frame then has number 1, so two frames add
  // step@1 and step@2.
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
  // Zero means not resumed yet, which works because the earliest expected frame is 1. The loop
  // stops at the first resume or after 10 frames.
  for (int f = 1; f <= 10 && resumedAt == 0; ++f) {
    e.frame(0.125);
    if (f < c.resumesOnFrame || c.resumesOnFrame == 0) {
      EXPECT_EQ(resumedAt, 0) << "frame " << f;
    }
  }
  EXPECT_EQ(resumedAt, c.resumesOnFrame);
}

// At 0.125 s per frame, 0.5 s takes 4 frames, and 8 at half speed. At scale zero scaled time
// stands still while real time goes on. A condition that is already true still waits for frame 1
// instead of continuing inside the start call.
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

TEST_P(RoutineWaits, ResumeOnTheSameFrameInsideAnAwaitedRoutine) {
  const WaitCase& c = GetParam();
  e.time.timeScale = c.timeScale;
  int resumedAt = 0;
  ASSERT_TRUE(rec->startRoutine(awaitsOnce(&e.time, c.wait, &resumedAt)));
  for (int f = 1; f <= 10 && resumedAt == 0; ++f) e.frame(0.125);
  EXPECT_EQ(resumedAt, c.resumesOnFrame);
  // In these cases the chain is still waiting, so neither the parent's line nor the end of its
  // frame can be expected.
  if (c.resumesOnFrame == 0) return;
  // The awaiting routine goes on in the step its child ended in.
  const Lines expected{"parent on@" + std::to_string(c.resumesOnFrame), "parent gone"};
  EXPECT_EQ(routineLines(), expected);
  EXPECT_EQ(e.routines.runningOf(rec), 0u);
}

TEST_F(Routines, UntilResumesOnTheFrameItsConditionTurnsTrue) {
  bool open = false;
  int resumedAt = 0;
  ASSERT_TRUE(rec->startRoutine(waitOnce(
      &e.time, [&open] { return until([&open] { return open; }); }, &resumedAt)));
  frames(3);
  EXPECT_EQ(resumedAt, 0);
  // Opened between frames 3 and 4, so frame 4 is the first one in which the condition can be found
  // true.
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
    // Exactly one such line over the whole pass: the frame is destroyed once, and neither
    // reactivation nor the later frames end it again.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), std::string("steps gone")), 1);
    for (auto& line : hookLog()) EXPECT_NE(line.rfind("step@", 0), 0u) << line;
    // The destroy pass has already removed its object; the deactivated one is removed here so that
    // it does not remain for the next pass.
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
  // Three frames leave room for the wait before the ending step and for a wrong resume afterwards,
  // which would add a "resumed after its end" line.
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
  // Innermost destroys Owner while outer and middle are still on the call stack. Outer therefore
  // logs "outer on" first and is freed only when it suspends, while middle belongs to Host and
  // goes on in frame 1.
  EXPECT_EQ(routineLines(), (Lines{"inner done", "middle on", "outer on", "outer gone"}));
  frames(1);
  EXPECT_EQ(routineLines(),
            (Lines{"inner done", "middle on", "outer on", "outer gone", "middle resumed", "middle gone"}));
  EXPECT_EQ(e.routines.running(), 0u);
}

// Every hook line and every step, frame by frame: an awaited routine's waits land in the same
// frame and the same phase as the same waits written inline.
TEST_F(Routines, AwaitedRoutinesStepExactlyAsTheSameCodeInline) {
  // Each run gets its own engine, so frame numbers and time start from zero both times and the two
  // logs can be compared directly.
  auto run = [](Routine (*body)(const Time*)) {
    Engine engine;
    auto& owner = engine.scene.createObject("Owner").addComponent<TestRecorder>();
    hookLog().clear();
    EXPECT_TRUE(owner.startRoutine(body(&engine.time)));
    for (int f = 0; f < 10; ++f) engine.frame(0.125);
    EXPECT_EQ(engine.routines.runningOf(&owner), 0u);
    // Copied while the engine still exists, so lines logged during its teardown cannot enter the
    // comparison.
    Lines log = hookLog();
    hookLog().clear();
    return log;
  };
  const Lines inlineLog = run(allWaitsInline);
  Lines steps;
  for (auto& l : inlineLog)
    if (l.find(".on") == std::string::npos) steps.push_back(l);
  ASSERT_EQ(steps, (Lines{"a@0", "b@2", "c@2", "d@4", "e@5", "f@8"}));
  // The end-of-frame wait comes after the frame's late hooks.
  const auto at = [&](const std::string& line) { return std::find(inlineLog.begin(), inlineLog.end(), line); };
  // If the hook line were missing, find would return the end of the log and the comparison would
  // fail too, so this also proves that the hook ran.
  EXPECT_LT(at("Owner.onLateFrame@2"), at("c@2"));
  // The full logs are compared, hook lines included, so a step that came in the right frame but on
  // the wrong side of a hook would still fail.
  EXPECT_EQ(run(allWaitsNested), inlineLog);
}

TEST_F(Routines, AwaitedRoutineThatEndsInItsFirstStepGoesStraightOn) {
  ASSERT_TRUE(rec->startRoutine(awaitsOneThatEndsAtOnce(&e.time)));
  // All three lines appear before any frame has run: neither the finished child nor the empty
  // routine makes the parent wait.
  EXPECT_EQ(hookLog(), (Lines{"before", "child ran", "after"}));
  EXPECT_EQ(e.routines.runningOf(rec), 1u);
  frames(2);
  EXPECT_EQ(routineLines(), (Lines{"before", "child ran", "after", "resumed@1"}));
  EXPECT_EQ(e.routines.runningOf(rec), 0u);
  // A chain that ends inside its first step is not kept either.
  EXPECT_FALSE(rec->startRoutine([]() -> Routine { co_await endsAtOnce(); }()));
}

// How the owner's routines are ended while a chain waits inside its child.
enum class OwnerEnd { Deactivate, Destroy, StopAll };

class AwaitedRoutineEnds : public Routines, public ::testing::WithParamInterface<OwnerEnd> {};

// Two frames bring the chain to a wait inside the child. Whatever ends it must free both frames
// immediately, and two further frames must log no more steps.
TEST_P(AwaitedRoutineEnds, WithTheOwnerAndBothFramesFreed) {
  GameObject& g = e.scene.createObject("Holder");
  auto& holder = g.addComponent<TestRecorder>();
  ASSERT_TRUE(holder.startRoutine(awaitsEndlessChild(&e.time)));
  frames(2);
  EXPECT_EQ(routineLines(), (Lines{"child step@1", "child step@2"}));
  hookLog().clear();
  switch (GetParam()) {
    case OwnerEnd::Deactivate: g.setActive(false); break;
    case OwnerEnd::Destroy: e.scene.destroy(g); break;
    case OwnerEnd::StopAll: holder.stopAllRoutines(); break;
  }
  // Both frames gone at once, the child's first: the awaiting frame owns it.
  EXPECT_EQ(routineLines(), (Lines{"child gone", "parent gone"}));
  EXPECT_EQ(e.routines.running(), 0u);
  if (GetParam() == OwnerEnd::Deactivate) g.setActive(true);  // coming back does not revive it
  hookLog().clear();
  frames(2);
  EXPECT_TRUE(routineLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AwaitedRoutineEnds,
                         ::testing::Values(OwnerEnd::Deactivate, OwnerEnd::Destroy, OwnerEnd::StopAll),
                         [](const auto& info) {
                           switch (info.param) {
                             case OwnerEnd::Deactivate: return std::string("Deactivate");
                             case OwnerEnd::Destroy: return std::string("Destroy");
                             case OwnerEnd::StopAll: return std::string("StopAll");
                           }
                           return std::string();
                         });

// The child ends the owner in frame 1 but keeps running to its next wait; then both frames go,
// child first. Neither "resumed" line may appear in the two frames after that.
TEST_F(Routines, AwaitedRoutineThatEndsItsOwnObjectFinishesItsStepFirst) {
  for (Ending how : {Ending::Deactivate, Ending::Destroy}) {
    SCOPED_TRACE(how == Ending::Deactivate ? "deactivate" : "destroy");
    auto& holder = e.scene.createObject("Holder").addComponent<TestRecorder>();
    hookLog().clear();
    ASSERT_TRUE(holder.startRoutine(awaitsChildThatEndsItsOwner(&holder, how)));
    frames(3);
    EXPECT_EQ(routineLines(), (Lines{"child ran on", "child gone", "parent gone"}));
    EXPECT_EQ(e.routines.runningOf(&holder), 0u);
    if (how == Ending::Deactivate) e.scene.destroy(holder.gameObject());
    frames(1);
  }
}

// Disabling a component differs from deactivating its object: the routines go on, here including
// one suspended inside a child.
TEST_F(Routines, DisablingTheComponentKeepsAnAwaitedRoutine) {
  ASSERT_TRUE(rec->startRoutine(awaitsEndlessChild(&e.time)));
  rec->setEnabled(false);
  frames(2);
  EXPECT_EQ(routineLines(), (Lines{"child step@1", "child step@2"}));
}

TEST_F(Routines, FailureInAnAwaitedRoutineEndsTheWholeChain) {
  // Messages kept from earlier tests would otherwise break the exact comparison at the end.
  Log::instance().clearKept();
  ASSERT_TRUE(rec->startRoutine(awaitsOneThatThrows()));
  // The exception is thrown in frame 1; the second frame checks that nothing of the chain runs or
  // is reported again.
  frames(2);
  EXPECT_EQ(routineLines(), (Lines{"child gone", "parent gone"}));
  EXPECT_EQ(e.routines.running(), 0u);
  // Reported once, by the outermost routine, as if the failing code had been written inline.
  EXPECT_EQ(Log::instance().lines(), (Lines{"routine ended by an exception: child failed"}));
}

TEST_F(Routines, DisablingTheComponentKeepsItsRoutines) {
  ASSERT_TRUE(rec->startRoutine(stepsOneFramePerLine(&e.time)));
  frames(1);
  rec->setEnabled(false);
  hookLog().clear();
  frames(2);
  // The unfiltered log is compared: the disabled component's own frame hooks are silent while its
  // routine still steps in frames 2 and 3.
  EXPECT_EQ(hookLog(), (Lines{"step@2", "step@3"}));
}

TEST_F(Routines, InactiveOwnerCannotStartOne) {
  rec->gameObject().setActive(false);
  hookLog().clear();
  EXPECT_FALSE(rec->startRoutine(stepsOneFramePerLine(&e.time)));
  // Not a single step ran; the unstarted frame is freed (the sanitizer build reports a leak).
  EXPECT_TRUE(hookLog().empty());
}

// One routine is started by name and the other through an ordinary method call, which gives two
// running ones. Unknown names return false and start nothing.
TEST_F(Routines, StartedByNameThroughTheMethodRegistry) {
  hookLog().clear();
  EXPECT_TRUE(rec->startRoutine("FrameWaiter"));
  EXPECT_TRUE(rec->callMethod("EndWaiter"));
  EXPECT_FALSE(rec->startRoutine("NoSuchRoutine"));
  EXPECT_FALSE(rec->callMethod("NoSuchMethod"));
  EXPECT_EQ(e.routines.runningOf(rec), 2u);
  frames(1, 0.001);
  // Fixes the order within a frame: next-frame routines step between onFrame and onLateFrame, and
  // end-of-frame routines after onLateFrame.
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
  // The running total after each frame is collected and compared as a whole, so a failure prints
  // the entire timeline rather than one wrong count.
  std::vector<int> seen;
  for (size_t f = 0; f < c.callsAfterFrame.size(); ++f) {
    e.frame(0.125);
    seen.push_back(rec->calls);
  }
  EXPECT_EQ(seen, c.callsAfterFrame);
}

// A delay of 0.25 s and an interval of 0.5 s give calls in frames 2, 6 and 10. At half speed a
// frame advances 0.0625 s, so 0.25 s takes four frames and calls fall in frames 4 and 8. At scale
// zero the undelayed first call still comes, but no repeat follows.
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
  // Cancelling by name must leave the other repeat alone: Count stays at 2 calls while Tick goes
  // on until cancelInvokes.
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
