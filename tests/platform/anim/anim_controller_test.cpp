/*
 * Checks the animation state machine and the parser that feeds it. JSON text becomes shared
 * controller data, a state machine runs on that data, and each update hands back the sampled track
 * values and the events it crossed. The tests set triggers and bools, step time by amounts chosen
 * to give exact results, and compare state, pose and events after each step. Two controllers, a
 * sliding panel and an egg, serve most of the tests; the egg also serves as the valid base that
 * the bad-data cases break one spot at a time, to check the path and wording of each error.
 */
#include "platform/anim/anim_controller.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"

namespace egg {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The second argument of the parser is the prefix for error and log messages; the test on unknown
// parameters looks for it.
std::shared_ptr<const AnimControllerData> load(const char* text) {
  return std::make_shared<const AnimControllerData>(parseAnimController(json::parse(text), "/animators/test"));
}

// A state machine with the caller-side vectors, as the animator component drives it.
struct Player {
  explicit Player(const char* text) : sm(load(text)) {}

  // Each update replaces the contents of both vectors, so after a step they describe that step
  // alone.
  void step(float dt) { sm.update(dt, samples, events); }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const AnimEvent* e : events) names.push_back(e->method);
    return names;
  }

  // Gives the value sampled in the last step, or nullopt when no track of the current state drives
  // that property of that path.
  std::optional<glm::vec4> value(const std::string& path, AnimProperty property) const {
    for (const auto& s : samples)
      if (s.track->path == path && s.track->property == property) return s.value;
    return std::nullopt;
  }

  AnimStateMachine sm;
  std::vector<AnimSample> samples;
  std::vector<const AnimEvent*> events;
};

// A menu panel: hidden until "PanelOn", slides in, stays until "PanelOff", slides out.
constexpr const char* kPanel = R"({
  "parameters": [{"name": "PanelOn", "type": "trigger"}, {"name": "PanelOff", "type": "trigger"}],
  "entry": "Hidden",
  "states": [
    {"name": "Hidden"},
    {"name": "In", "clip": "slideIn"},
    {"name": "Out", "clip": "slideOut", "speed": 2}
  ],
  "clips": {
    "slideIn": {"length": 0.5, "tracks": [
      {"path": "", "property": "anchoredPosition", "keys": [[0, 0, -300], [0.5, 0, 0]]},
      {"path": "Panel/Title", "property": "opacity", "keys": [[0.25, 0], [0.5, 1]]}
    ], "events": [{"time": 0.5, "method": "Shown"}]},
    "slideOut": {"length": 0.5, "tracks": [
      {"path": "", "property": "anchoredPosition", "keys": [[0, 0, 0], [0.5, 0, -300]]}
    ]}
  },
  "transitions": [
    {"from": "Hidden", "to": "In", "conditions": [{"param": "PanelOn"}]},
    {"from": "In", "to": "Out", "conditions": [{"param": "PanelOff"}]},
    {"from": "Out", "to": "In", "conditions": [{"param": "PanelOn"}]}
  ]
})";

TEST(AnimStateMachine, TriggerEntersStateAndClipInterpolates) {
  Player p(kPanel);
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Hidden");
  EXPECT_THAT(p.samples, IsEmpty());  // an empty state animates nothing

  p.sm.setTrigger("PanelOn");
  // The transition is taken and the new state advanced within the same update, so In already
  // stands at 0.125 s rather than at 0.
  p.step(0.125f);
  EXPECT_EQ(p.sm.currentState(), "In");
  EXPECT_DOUBLE_EQ(p.sm.stateTime(), 0.125);
  EXPECT_FALSE(p.sm.trigger("PanelOn"));  // the transition consumed it
  // A quarter of the 0.5 s slide has passed, so y is -300 * (1 - 0.25) = -225.
  EXPECT_EQ(*p.value("", AnimProperty::AnchoredPosition), glm::vec4(0, -225, 0, 0));
  EXPECT_EQ(*p.value("Panel/Title", AnimProperty::Opacity), glm::vec4(0));  // held before its first key

  p.step(0.25f);
  // At 0.375 s the slide is three quarters done, which leaves y at -75. The title's fade runs from
  // 0.25 to 0.5 s and is halfway, hence 0.5.
  EXPECT_EQ(*p.value("", AnimProperty::AnchoredPosition), glm::vec4(0, -75, 0, 0));
  EXPECT_FLOAT_EQ(p.value("Panel/Title", AnimProperty::Opacity)->x, 0.5f);
  EXPECT_THAT(p.eventNames(), IsEmpty());

  p.step(1.0f);  // past the end: a non-looping clip holds its last pose
  EXPECT_EQ(*p.value("", AnimProperty::AnchoredPosition), glm::vec4(0));
  EXPECT_THAT(p.eventNames(), ElementsAre("Shown"));
  // The clip is over but the state stays. An event fires when time crosses it, so it is not
  // repeated while the last pose is held.
  p.step(1.0f);
  EXPECT_THAT(p.eventNames(), IsEmpty());
  p.step(-1.0f);  // time never runs backwards
  // 0.125 + 0.25 + 1 + 1 = 2.375; the negative step added nothing. State time runs on past the
  // clip's length.
  EXPECT_DOUBLE_EQ(p.sm.stateTime(), 2.375);

  p.sm.setTrigger("PanelOff");
  p.step(0.125f);  // speed 2
  EXPECT_EQ(p.sm.currentState(), "Out");
  // Speed 2 turns the 0.125 s step into 0.25 s of clip time, half of the slide, so y is -150.
  EXPECT_EQ(*p.value("", AnimProperty::AnchoredPosition), glm::vec4(0, -150, 0, 0));
}

TEST(AnimTrack, SamplesLinearlyAndHoldsOutsideKeys) {
  AnimTrack track;
  track.property = AnimProperty::Position;
  // Two keys at time 1 make a jump: just before it the value nears the first of them, and from
  // exactly 1 on the second one counts.
  track.keys = {{0, {0, 0, 0, 0}}, {1, {10, -10, 2, 0}}, {1, {20, 0, 0, 0}}, {2, {0, 0, 0, 0}}};
  struct Case {
    float time;
    glm::vec4 expected;
  };
  // The times -1 and 7 lie outside the keys and give the end values. At 0.5 the track is halfway
  // to {10, -10, 2}, and at 1.5 it is halfway from 20 back to 0.
  for (const Case& c : {Case{-1, {0, 0, 0, 0}}, Case{0.5f, {5, -5, 1, 0}}, Case{0.999f, {9.99f, -9.99f, 1.998f, 0}},
                        Case{1, {20, 0, 0, 0}}, Case{1.5f, {10, 0, 0, 0}}, Case{7, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.time);
    const glm::vec4 v = track.sample(c.time);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-4);
  }

  AnimTrack active;
  active.property = AnimProperty::Active;
  active.keys = {{0, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}};
  EXPECT_EQ(active.sample(0.49f).x, 0.0f);
  // An on/off property rounds the interpolated value: 0.49 is off, and exactly 0.5 is already on.
  EXPECT_EQ(active.sample(0.5f).x, 1.0f);
  EXPECT_EQ(active.sample(0.75f).x, 1.0f);  // exactly on, not the interpolated 0.75
}

// The egg: "Running" drives run and idle, "Jump" only matters while running.
constexpr const char* kEgg = R"({
  "parameters": [
    {"name": "Jump", "type": "trigger"},
    {"name": "Falling", "type": "trigger"},
    {"name": "Running", "type": "bool", "default": false}
  ],
  "entry": "Idle",
  "states": [
    {"name": "Idle"},
    {"name": "Run", "clip": "run", "loop": true},
    {"name": "Jump", "clip": "jump"},
    {"name": "Fall"}
  ],
  "clips": {
    "run": {"length": 1, "tracks": [{"property": "scale", "keys": [[0, 1, 1, 1], [0.5, 1, 2, 1], [1, 1, 1, 1]]}],
            "events": [{"time": 0.5, "method": "Stride"}, {"time": 0, "method": "Step"}]},
    "jump": {"length": 0.5, "tracks": [{"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 0, 2, 0]]}],
             "events": [{"time": 0, "method": "TakeOff"}, {"time": 0.5, "method": "Apex"}]}
  },
  "transitions": [
    {"from": "Idle", "to": "Run", "conditions": [{"param": "Running", "equals": true}]},
    {"from": "Run", "to": "Idle", "conditions": [{"param": "Running", "equals": false}]},
    {"from": "Run", "to": "Jump", "conditions": [{"param": "Jump"}]},
    {"from": "Jump", "to": "Run", "exitTime": 1},
    {"from": "Fall", "to": "Run", "conditions": [{"param": "Running", "equals": true}]},
    {"from": "any", "to": "Fall", "conditions": [{"param": "Falling"}]}
  ]
})";

TEST(AnimStateMachine, TriggerWaitsUntilATransitionConsumesIt) {
  Player p(kEgg);
  p.sm.setTrigger("Jump");
  for (int i = 0; i < 10; ++i) p.step(0.1f);  // no transition from Idle tests "Jump"
  EXPECT_EQ(p.sm.currentState(), "Idle");
  EXPECT_TRUE(p.sm.trigger("Jump"));

  p.sm.setBool("Running", true);
  // One update takes at most one transition. Although the trigger is waiting, this step ends in
  // Run and Jump follows in the next.
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Run");
  EXPECT_TRUE(p.sm.trigger("Jump"));  // Idle -> Run tested only the bool
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Jump");
  EXPECT_FALSE(p.sm.trigger("Jump"));

  // A cleared trigger is gone even though a transition would have taken it.
  Player q(kEgg);
  q.sm.setBool("Running", true);
  q.step(0.1f);
  // Set and cleared between two updates, so the state machine never gets to test it.
  q.sm.setTrigger("Jump");
  q.sm.resetTrigger("Jump");
  q.step(0.1f);
  EXPECT_EQ(q.sm.currentState(), "Run");
}

TEST(AnimStateMachine, BoolConditionsFollowTheValue) {
  Player p(kEgg);
  EXPECT_FALSE(p.sm.getBool("Running"));
  p.sm.setBool("Running", true);
  EXPECT_TRUE(p.sm.getBool("Running"));
  p.step(0.25f);
  EXPECT_EQ(p.sm.currentState(), "Run");
  p.step(0.25f);
  EXPECT_EQ(p.sm.currentState(), "Run");  // a bool is not consumed
  // At 0.5 s the scale track is exactly on its middle key. The property has three values, so the
  // fourth component stays 0.
  EXPECT_EQ(*p.value("", AnimProperty::Scale), glm::vec4(1, 2, 1, 0));
  p.sm.setBool("Running", false);
  // The condition asks for the value false, so the bool's new value alone is enough to leave Run;
  // Idle has no clip and so yields no samples.
  p.step(0.25f);
  EXPECT_EQ(p.sm.currentState(), "Idle");
  EXPECT_THAT(p.samples, IsEmpty());
}

TEST(AnimStateMachine, ExitTimeLeavesAfterTheClipHasPlayed) {
  Player p(kEgg);
  p.sm.setBool("Running", true);
  p.step(0.1f);
  p.sm.setTrigger("Jump");
  p.step(0.25f);
  EXPECT_EQ(p.sm.currentState(), "Jump");
  // An event at time 0 belongs to entering the state, so it fires in the update that takes the
  // transition.
  EXPECT_THAT(p.eventNames(), ElementsAre("TakeOff"));
  EXPECT_FLOAT_EQ(p.value("Body", AnimProperty::Position)->y, 1.0f);
  p.step(0.125f);
  EXPECT_EQ(p.sm.currentState(), "Jump");  // 0.375 of 0.5 s played
  EXPECT_THAT(p.eventNames(), IsEmpty());
  p.step(0.125f);
  EXPECT_EQ(p.sm.currentState(), "Jump");  // reached the end in this update; leaves in the next
  EXPECT_THAT(p.eventNames(), ElementsAre("Apex"));
  EXPECT_FLOAT_EQ(p.value("Body", AnimProperty::Position)->y, 2.0f);
  // exitTime counts in clip lengths: 1 means the whole 0.5 s clip, not one second. It is compared
  // with the time reached before this update, which is why the state leaves one step after the end
  // was reached.
  p.step(0.125f);
  EXPECT_EQ(p.sm.currentState(), "Run");
  // Run starts from 0 with this update's full step; no time is carried over from Jump.
  EXPECT_DOUBLE_EQ(p.sm.stateTime(), 0.125);
  EXPECT_THAT(p.eventNames(), ElementsAre("Step"));
}

TEST(AnimStateMachine, AnyTransitionsComeAfterTheStatesOwnAndNeverRestartWithoutCanSelf) {
  Player p(kEgg);
  p.sm.setBool("Running", true);
  p.step(0.1f);
  // Both Run -> Jump and any -> Fall hold: the current state's own transition wins.
  p.sm.setTrigger("Jump");
  p.sm.setTrigger("Falling");
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Jump");
  // The losing transition leaves its trigger set, so Fall gets its turn in the next update.
  EXPECT_TRUE(p.sm.trigger("Falling"));
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Fall");
  EXPECT_FALSE(p.sm.trigger("Falling"));

  // Fired every frame while dropping, it must not restart Fall nor be consumed by it.
  p.sm.setBool("Running", false);
  for (int i = 0; i < 3; ++i) {
    p.sm.setTrigger("Falling");
    p.step(0.1f);
    EXPECT_EQ(p.sm.currentState(), "Fall");
    // Fall was entered with a 0.1 s step, so the first pass reaches 0.2, then 0.3 and 0.4. A
    // restart would put the time back to 0.1.
    EXPECT_NEAR(p.sm.stateTime(), 0.1 * (i + 2), 1e-6);
  }
  // The transition was never taken, so the trigger it tests was not used up.
  EXPECT_TRUE(p.sm.trigger("Falling"));
}

TEST(AnimStateMachine, CanSelfRestartsTheStateAndItsEntryEvents) {
  Player p(R"({
    "parameters": [{"name": "Inflate", "type": "trigger"}],
    "entry": "Idle",
    "states": [{"name": "Idle"}, {"name": "Pop", "clip": "pop"}],
    "clips": {"pop": {"length": 1, "events": [{"time": 0, "method": "Start"}]}},
    "transitions": [{"from": "any", "to": "Pop", "conditions": [{"param": "Inflate"}], "canSelf": true}]
  })");
  p.sm.setTrigger("Inflate");
  p.step(0.5f);
  EXPECT_EQ(p.sm.currentState(), "Pop");
  EXPECT_THAT(p.eventNames(), ElementsAre("Start"));
  p.sm.setTrigger("Inflate");
  p.step(0.25f);
  // 0.25 rather than 0.75: with canSelf the state starts over, and the event at time 0 is reported
  // again.
  EXPECT_DOUBLE_EQ(p.sm.stateTime(), 0.25);
  EXPECT_THAT(p.eventNames(), ElementsAre("Start"));
}

TEST(AnimStateMachine, LoopWrapsAndFiresEachEventOncePerCrossing) {
  Player p(kEgg);
  p.sm.setBool("Running", true);
  std::vector<std::string> fired;
  for (int i = 0; i < 80; ++i) {  // 10 s in steps that add up exactly
    // 0.125 is exact in binary, so 80 steps reach 10 s with no rounding error and each lap
    // boundary is hit precisely.
    p.step(0.125f);
    for (const auto& n : p.eventNames()) fired.push_back(n);
  }
  // Once at 0 s and once at the end of each of the ten laps, the last at exactly 10 s. Stride, in
  // the middle of a lap, comes once per lap and so ten times.
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "Step"), 11);  // on entering and at 1 s .. 10 s
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "Stride"), 10);
  // The JSON lists Stride before Step, so this order shows that events go by time and not by their
  // place in the data.
  EXPECT_EQ(fired.front(), "Step");
  EXPECT_EQ(fired[1], "Stride");

  // 10.0 + 0.625 wraps to 0.625, and the big step crosses 10.5 only.
  p.step(0.625f);
  EXPECT_THAT(p.eventNames(), ElementsAre("Stride"));
  // 0.625 s lies a quarter of the way from the key at 0.5 (2) to the key at 1 (1), so the scale is
  // 2 - 0.25 = 1.75.
  EXPECT_NEAR(p.value("", AnimProperty::Scale)->y, 1.75f, 1e-4);
  // A step over a whole lap and a bit reports what it crossed, in time order.
  p.step(1.5f);  // 10.625 -> 12.125: 11, 11.5, 12
  EXPECT_THAT(p.eventNames(), ElementsAre("Step", "Stride", "Step"));
}

TEST(AnimStateMachine, ResetGoesBackToEntryWithDefaults) {
  Player p(kEgg);
  p.sm.setBool("Running", true);
  p.step(0.1f);
  p.sm.setTrigger("Jump");
  p.step(0.3f);
  // Left waiting on purpose, so the reset has a set trigger, a true bool, a foreign state and a
  // running time to clear all at once.
  p.sm.setTrigger("Falling");
  ASSERT_EQ(p.sm.currentState(), "Jump");

  p.sm.reset();
  EXPECT_EQ(p.sm.currentState(), "Idle");
  EXPECT_EQ(p.sm.stateTime(), 0.0);
  EXPECT_FALSE(p.sm.getBool("Running"));
  EXPECT_FALSE(p.sm.trigger("Falling"));
  // A further step shows that nothing was left over: a surviving bool would lead to Run and a
  // surviving trigger to Fall.
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Idle");

  // The entry state's time-0 events fire again after a reset; an event at the end of a looping
  // clip waits for the end of the lap.
  Player loop(R"({"entry": "A", "states": [{"name": "A", "clip": "a", "loop": true}],
                  "clips": {"a": {"length": 1, "events": [{"time": 1, "method": "End"}, {"time": 0, "method": "Begin"}]}}})");
  loop.step(0.5f);
  EXPECT_THAT(loop.eventNames(), ElementsAre("Begin"));
  loop.step(0.25f);
  EXPECT_THAT(loop.eventNames(), IsEmpty());
  loop.step(0.25f);
  // This step reaches exactly 1 s. The finished lap's last event comes first, then the first event
  // of the lap that begins at the same moment.
  EXPECT_THAT(loop.eventNames(), ElementsAre("End", "Begin"));
  loop.sm.reset();
  loop.step(0.25f);
  EXPECT_THAT(loop.eventNames(), ElementsAre("Begin"));
}

TEST(AnimStateMachine, UnknownOrMistypedParametersAreLoggedOncePerName) {
  Player p(kEgg);
  // The log is shared by the whole test program, so earlier lines are dropped to make the count
  // below mean this test alone.
  Log::instance().clearKept();
  p.sm.setTrigger("Jmp");
  p.sm.setTrigger("Jmp");
  // A read of an unknown name gives false, and it adds no further line because that name has
  // already been reported.
  EXPECT_FALSE(p.sm.getBool("Jmp"));
  p.sm.setBool("Jump", true);  // a trigger, not a bool
  p.sm.setBool("Jump", true);
  p.step(0.1f);
  EXPECT_EQ(p.sm.currentState(), "Idle");
  // The mistyped write must not set the trigger by accident; it is dropped altogether.
  EXPECT_FALSE(p.sm.trigger("Jump"));
  const auto& lines = Log::instance().lines();
  // Five wrong calls on two names give two lines, in the order in which the names first came up.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr("/animators/test"));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("'Jmp'"));
  EXPECT_THAT(lines[1], ::testing::HasSubstr("'Jump' is not a bool"));
}

TEST(AnimStateMachine, RejectsDataWhoseIndicesDoNotFit) {
  EXPECT_THROW(AnimStateMachine(nullptr), std::invalid_argument);
  // The parser accepts this data; it is broken afterwards, to show that the state machine checks
  // the indices itself. With four states the valid targets are 0 to 3.
  auto data = std::make_shared<AnimControllerData>(parseAnimController(json::parse(kEgg), ""));
  data->transitions[0].to = 99;
  EXPECT_THROW(AnimStateMachine{data}, std::invalid_argument);
}

// Each case patches the valid egg controller (RFC 6902) and names the error it must give.
struct BadData {
  const char* patch;
  const char* message;
};

// GoogleTest picks this up when it prints a parameter, so a failing case shows its patch instead
// of raw bytes.
void PrintTo(const BadData& d, std::ostream* os) { *os << d.patch; }

class AnimControllerBadData : public ::testing::TestWithParam<BadData> {};

TEST_P(AnimControllerBadData, NamesThePathAndWhatWasExpected) {
  // patch() works on a copy, so each case starts from the valid controller. It stands outside the
  // try: a patch that does not apply throws json's own exception and fails the test instead of
  // passing for a data error.
  const json bad = json::parse(kEgg).patch(json::parse(GetParam().patch));
  try {
    parseAnimController(bad, "/animators/egg");
    FAIL() << "accepted " << bad.dump();
  } catch (const AnimDataError& e) {
    // The start is enough, because some messages go on with a list of valid names that the cases
    // don't repeat.
    EXPECT_THAT(e.what(), ::testing::StartsWith(GetParam().message));
  }
}

// The numbers in the paths count from 0 in kEgg, so adding or moving an entry there shifts what
// the cases hit. A patch may break later references too: an empty state list also makes the entry
// unknown, and the first error found is the one expected. In the last case "a~1b" is the JSON
// Pointer form of the clip name "a/b", whose slash would otherwise read as a path separator.
INSTANTIATE_TEST_SUITE_P(
    AnimData, AnimControllerBadData,
    ::testing::Values(
        BadData{R"([{"op": "replace", "path": "/states/2/clip", "value": "leap"}])",
                "/animators/egg/states/2/clip: unknown clip 'leap'"},
        BadData{R"([{"op": "replace", "path": "/entry", "value": "Sleep"}])",
                "/animators/egg/entry: unknown state 'Sleep'"},
        BadData{R"([{"op": "remove", "path": "/entry"}])", "/animators/egg/entry: missing, expected a state name"},
        BadData{R"([{"op": "replace", "path": "/transitions/3/to", "value": "Land"}])",
                "/animators/egg/transitions/3/to: unknown state 'Land'"},
        BadData{R"([{"op": "replace", "path": "/transitions/1/from", "value": "Walk"}])",
                "/animators/egg/transitions/1/from: unknown state 'Walk'"},
        BadData{R"([{"op": "replace", "path": "/transitions/2/conditions/0/param", "value": "Hop"}])",
                "/animators/egg/transitions/2/conditions/0/param: unknown parameter 'Hop'"},
        BadData{R"([{"op": "remove", "path": "/transitions/0/conditions/0/equals"}])",
                "/animators/egg/transitions/0/conditions/0/equals: missing, expected true or false for bool 'Running'"},
        BadData{R"([{"op": "add", "path": "/transitions/2/conditions/0/equals", "value": true}])",
                "/animators/egg/transitions/2/conditions/0/equals: trigger 'Jump' takes no value"},
        BadData{R"([{"op": "replace", "path": "/clips/jump/tracks/0/keys/1", "value": [0.5, 0, 2]}])",
                "/animators/egg/clips/jump/tracks/0/keys/1: expected [time, 3 values] for 'position'"},
        BadData{R"([{"op": "replace", "path": "/clips/run/tracks/0/keys/2/0", "value": 0.25}])",
                "/animators/egg/clips/run/tracks/0/keys/2/0: keys not sorted by time: 0.25 comes after 0.5"},
        BadData{R"([{"op": "replace", "path": "/clips/run/tracks/0/keys/2/0", "value": 1.5}])",
                "/animators/egg/clips/run/tracks/0/keys/2/0: expected a number within 0..1"},
        BadData{R"([{"op": "replace", "path": "/clips/jump/length", "value": -0.5}])",
                "/animators/egg/clips/jump/length: expected a number of seconds, at least 0, got -0.5"},
        BadData{R"([{"op": "replace", "path": "/clips/jump/events/1/time", "value": 0.75}])",
                "/animators/egg/clips/jump/events/1/time: expected a number within 0..0.5"},
        BadData{R"([{"op": "replace", "path": "/clips/run/tracks/0/property", "value": "colour"}])",
                "/animators/egg/clips/run/tracks/0/property: unknown property, expected one of: position, rotation"},
        BadData{
            R"([{"op": "add", "path": "/clips/run/tracks/-", "value": {"property": "scale", "keys": [[0, 1, 1, 1]]}}])",
            "/animators/egg/clips/run/tracks/1: duplicate track: tracks/0 already animates 'scale' of ''"},
        BadData{R"([{"op": "replace", "path": "/clips/jump/tracks/0/path", "value": "Body/"}])",
                "/animators/egg/clips/jump/tracks/0/path: expected \"\" or child names joined by '/'"},
        BadData{R"([{"op": "replace", "path": "/states/3/name", "value": "Run"}])",
                "/animators/egg/states/3/name: duplicate state 'Run'"},
        BadData{R"([{"op": "replace", "path": "/states/3/name", "value": "any"}])",
                "/animators/egg/states/3/name: 'any' is reserved"},
        BadData{R"([{"op": "replace", "path": "/parameters/1/name", "value": "Jump"}])",
                "/animators/egg/parameters/1/name: duplicate parameter 'Jump'"},
        BadData{R"([{"op": "replace", "path": "/parameters/2/type", "value": "int"}])",
                "/animators/egg/parameters/2/type: expected \"trigger\" or \"bool\", got string \"int\""},
        BadData{R"([{"op": "replace", "path": "/states/1/loop", "value": "yes"}])",
                "/animators/egg/states/1/loop: expected true or false, got string \"yes\""},
        BadData{R"([{"op": "add", "path": "/states/1/speed", "value": -1}])",
                "/animators/egg/states/1/speed: expected a number at least 0, got -1"},
        BadData{R"([{"op": "add", "path": "/transitions/3/exittime", "value": 1}])",
                "/animators/egg/transitions/3/exittime: unknown key in a transition, expected one of: from, to, "},
        // A key of control characters shows escaped, so the log line moves no terminal cursor.
        BadData{R"([{"op": "add", "path": "/transitions/3/\u007f\u001b[2J", "value": 1}])",
                "/animators/egg/transitions/3/\\x7F\\x1B[2J: unknown key in a transition"},
        BadData{R"([{"op": "replace", "path": "/states", "value": []}])",
                "/animators/egg/states: expected at least one state"},
        BadData{R"([{"op": "replace", "path": "/clips", "value": {"a/b": {"length": "long"}}}])",
                "/animators/egg/clips/a~1b/length: expected a number of seconds, at least 0, got string \"long\""}));

TEST(AnimClipData, ParsesOnItsOwnWithItsPathAndSortsEvents) {
  const AnimClip clip = parseAnimClip(json::parse(R"({"length": 2,
      "tracks": [{"path": "Panel/Title", "property": "rotation", "keys": [[0, 0, 0, 90], [2, 0, 0, 180]]}],
      "events": [{"time": 1.5, "method": "Late"}, {"time": 0.5, "method": "Early"}]})"),
                                      "/clips/spin");
  ASSERT_EQ(clip.tracks.size(), 1u);
  EXPECT_EQ(clip.tracks[0].path, "Panel/Title");
  // Halfway between the keys at 0 and 2 s, so the angle is halfway from 90 to 180.
  EXPECT_EQ(clip.tracks[0].sample(1), glm::vec4(0, 0, 135, 0));
  ASSERT_EQ(clip.events.size(), 2u);
  // Listed last but earlier in time: parsing puts the events in time order.
  EXPECT_EQ(clip.events[0].method, "Early");

  try {
    // This track names no path, which is allowed, so the empty key list is the sole error; its
    // message starts with the prefix passed in.
    parseAnimClip(json::parse(R"({"length": 1, "tracks": [{"property": "opacity", "keys": []}]})"), "/clips/fade");
    FAIL();
  } catch (const AnimDataError& e) {
    EXPECT_STREQ(e.what(), "/clips/fade/tracks/0/keys: expected at least one key");
  }
}

}  // namespace
}  // namespace egg
