// The command line's scripted input as both runners deliver it: each kind in the first frame its
// time has come, in time order whatever the command line's order, the UI pointer a drag holds,
// and the calls it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/test_components.hpp"

namespace egg {
namespace {

constexpr double kDt = 0.1;

// Counts what reaches it: calls by name from the script, clicks through its own button.
class ScriptTarget final : public Component {
public:
  int calls = 0;
  int clicks = 0;
  void reflect(Reflector& r) override {
    r.method("Call", &ScriptTarget::Call);
    r.method("Clicked", &ScriptTarget::Clicked);
  }
  void Call() { ++calls; }
  void Clicked() { ++clicks; }
};

void registerComponents() {
  test::registerTestComponents();
  ComponentRegistry::instance().add<ScriptTarget>("ScriptTarget");
}

// One frame's input as the script left it, and what has reached the target so far.
struct Seen {
  bool tap;
  int clicks;
  int calls;
  bool held;
  float x;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{tap " << s.tap << ", clicks " << s.clicks << ", calls " << s.calls << ", held " << s.held << ", x " << s.x
      << "}";
}

// A canvas with one clickable target at its centre (540, 960), played frame by frame on the
// runners' clock: frame k's input phase sees k * kDt.
class InputScriptCanvas : public ::testing::Test {
protected:
  void SetUp() override {
    registerComponents();
    Log::instance().clearKept();
    GameObject& canvas = e.scene.createObject("Canvas");
    GameObject& g = e.scene.createObject("Target", &canvas);
    g.addComponent<RectTransform>().size = vec2(200, 200);
    g.addComponent<Image>();
    target = &g.addComponent<ScriptTarget>();
    MethodBinding click;
    click.ref.assign(target);
    click.method = "Clicked";
    g.addComponent<Button>().onClick.push_back(std::move(click));
  }

  std::vector<Seen> play(InputScript& script, int frames) {
    std::vector<Seen> seen;
    double clock = 0;
    e.inputPhase = [&](Engine& en) {
      en.input.tap.pressedThisFrame = false;  // each runner starts the frame's tap afresh
      EXPECT_TRUE(script.deliver(en, clock)) << script.error();
      const UiInput& ui = en.input.ui;
      seen.push_back({en.input.tap.pressedThisFrame, target->clicks, target->calls, ui.down, ui.position.x});
    };
    for (int k = 0; k < frames; ++k) {
      clock = k * kDt;
      e.frame(kDt);
    }
    return seen;
  }

  bool logged(const std::string& line) const {
    const auto& lines = Log::instance().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  Engine e;
  ScriptTarget* target = nullptr;
};

TEST_F(InputScriptCanvas, EachInputFallsDueInTheFirstFrameItsTimeHasComeInTimeOrder) {
  RunOptions o;
  // The two at 0.1 are one tap of one frame; a tap with a point meets the hit test: on the
  // target it is the button's, beside it the egg's.
  o.taps = {{0.25, {}}, {0.1, {}}, {0.0, {}}, {0.1, {}}, {0.9, vec2(10, 10)}, {0.8, vec2(540, 960)}};
  o.calls = {{0.3, "ScriptTarget", "Call"}, {0.05, "ScriptTarget", "Call"}, {0.05, "ScriptTarget", "Call"}};
  o.clicks = {{0.2, "Canvas/Target"}, {0.1, "Canvas/Nope"}};
  // The second drag falls due while the first is held: it starts once that one lets go.
  o.drags = {{0.45, "Canvas/Target", -50, 0}, {0.4, "Canvas/Target", 100, 0.2}, {0.05, "Canvas/Nope", 10, 1}};
  InputScript script(o);
  const std::vector<Seen> expected = {
      {true, 0, 0, false, 0},     // 0.0
      {true, 0, 2, false, 0},     // 0.1: both calls at 0.05
      {false, 1, 2, false, 0},    // 0.2: the click goes through the hit test
      {true, 1, 3, false, 0},     // 0.3
      {false, 1, 3, true, 540},   // 0.4: pressed at the target's centre; a drag taps nothing
      {false, 1, 3, true, 590},   // 0.5: carried evenly
      {false, 1, 3, false, 640},  // 0.6: let go where it ends
      {false, 1, 3, true, 540},   // 0.7: the waiting drag
      {false, 2, 3, false, 490},  // 0.8: no seconds: let go at once; the tap on the target
      {true, 2, 3, false, 490},   // 0.9: the tap beside it
  };
  EXPECT_EQ(play(script, static_cast<int>(expected.size())), expected);
  EXPECT_TRUE(logged("click at 0.100000 s missed: no object at 'Canvas/Nope'"));
  EXPECT_TRUE(logged("drag at 0.050000 s missed: no object at 'Canvas/Nope'"));
}

// A scripted click is refused where a real pointer could not press, and says why in the log; one
// on an image that is no button is the egg's tap, as a finger there would be.
TEST_F(InputScriptCanvas, AClickOffScreenOrCoveredIsRefusedAndLogged) {
  GameObject& low = e.scene.createObject("Low", e.scene.findByPath("Canvas"));
  low.addComponent<RectTransform>().anchoredPosition = vec2(0, -1260);  // centre at y -300
  low.addComponent<Image>();
  low.addComponent<Button>().onClick = e.scene.findByPath("Canvas/Target")->getComponent<Button>()->onClick;
  GameObject& cover = e.scene.createObject("Cover", e.scene.findByPath("Canvas"));
  cover.addComponent<RectTransform>().size = vec2(50, 50);
  cover.addComponent<Image>();
  RunOptions o;
  o.clicks = {{0.0, "Canvas/Low"}, {0.1, "Canvas/Target"}, {0.2, "Canvas/Cover"}};
  InputScript script(o);
  const std::vector<Seen> expected = {
      {false, 0, 0, false, 0},  // refused: nothing pressed
      {false, 0, 0, false, 0},  // refused: the cover takes the press at the target's centre
      {true, 0, 0, false, 0},   // the cover is pressed: no button, so a tap
  };
  EXPECT_EQ(play(script, 3), expected);
  EXPECT_TRUE(logged(
      "click at 0.000000 s missed: 'Canvas/Low' is off screen (its centre at 540, -300 lies outside the 1080 x 1920 "
      "canvas)"));
  EXPECT_TRUE(logged("click at 0.100000 s missed: 'Canvas/Target' is covered by 'Canvas/Cover'"));
  EXPECT_TRUE(logged("click at 0.200000 s on 'Canvas/Cover' reached no button: the egg took it as a tap"));
}

TEST(InputScript, RefusesAtTheStartACallNoClassCanTake) {
  registerComponents();
  struct Case {
    ScheduledCall call;
    const char* message;
  };
  const Case cases[] = {
      {{100, "NoSuchClass", "Go"}, "--call: no component class 'NoSuchClass'"},
      {{100, "ScriptTarget", "NoSuchMethod"}, "--call: ScriptTarget has no method 'NoSuchMethod' callable by name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunOptions o;
    o.calls = {{0.5, "ScriptTarget", "Call"}, c.call};
    try {
      InputScript script(o);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(InputScript, ACallStopsTheScriptUnlessExactlyOneInstanceIsThere) {
  registerComponents();
  struct Case {
    int instances;
    const char* error;  // empty: the call is made
  };
  const Case cases[] = {
      {0, "--call ScriptTarget.Call: 0 instances of ScriptTarget at 0.200000 s (exactly one is needed)"},
      {1, ""},
      {2, "--call ScriptTarget.Call: 2 instances of ScriptTarget at 0.200000 s (exactly one is needed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instances);
    Engine e;
    std::vector<ScriptTarget*> targets;
    for (int i = 0; i < c.instances; ++i) targets.push_back(&e.scene.createObject("T").addComponent<ScriptTarget>());
    RunOptions o;
    o.calls = {{0.2, "ScriptTarget", "Call"}};
    InputScript script(o);
    EXPECT_TRUE(script.deliver(e, 0.1)) << "not due yet";
    const bool ok = script.deliver(e, 0.2);
    EXPECT_EQ(ok, *c.error == '\0');
    EXPECT_EQ(script.error(), c.error);
    script.deliver(e, 0.3);
    for (ScriptTarget* t : targets) EXPECT_EQ(t->calls, ok ? 1 : 0) << "made once, and only when it could be";
  }
}

}  // namespace
}  // namespace egg
