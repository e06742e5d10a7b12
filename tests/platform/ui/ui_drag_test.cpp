// UI drags and UI overlaps on a canvas built in code: which presses a drag handler takes, how its
// content follows the pointer, its begin and end events; the overlap pairs of UI colliders; and
// the headless runner's --drag flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "game/game_components.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_drag.hpp"
#include "platform/ui/ui_triggers.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/test_components.hpp"

namespace egg {
namespace {

// Drives a whole Engine frame by frame with a scripted pointer and checks what the scene reports
// back. UiCanvas holds the engine and the helpers; UiDrag adds a strip whose recorders count begin
// and end events, and UiTriggers adds colliders whose logs keep the overlaps they hear. Pointer
// state is written before a frame runs, and overlaps are read after two frames, since they change
// with fixed steps. The last test needs no engine and goes straight to parseOptions.
constexpr double kDt = 1.0 / 60.0;

// Hears UI overlaps and writes them down as "enter:Other" / "exit:Other".
class OverlapLog final : public Component, public UiTriggerListener {
public:
  // Grows until take() empties it, so a test reads just what came since its last look.
  std::vector<std::string> seen;
  void onUiTriggerEnter(UiCollider& other) override { seen.push_back("enter:" + other.gameObject().name()); }
  void onUiTriggerExit(UiCollider& other) override { seen.push_back("exit:" + other.gameObject().name()); }
};

class UiCanvas : public ::testing::Test {
protected:
  void SetUp() override {
    registerGameComponents();
    test::registerTestComponents();
    ComponentRegistry::instance().add<OverlapLog>("OverlapLog");
    canvas = &e.scene.createObject("Canvas");
  }
  // With a null parent the object hangs from the canvas, where position {0, 0} is the centre (540,
  // 960), so {300, 0} lands at (840, 960). Pass image = false for a box that is not itself a
  // picture, as the row and the colliders are.
  GameObject& rect(const std::string& name, GameObject* parent, vec2 pos, vec2 size, bool image = true) {
    GameObject& g = e.scene.createObject(name, parent ? parent : canvas);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = pos;
    rt.size = size;
    if (image) g.addComponent<Image>();
    return g;
  }
  // Ties an event to a method by name, so the string must match one the target's type answers to;
  // the recorders are bound to Count and show the result in calls.
  static MethodBinding bind(Component& target, const char* method) {
    MethodBinding b;
    b.ref.assign(&target);
    b.method = method;
    return b;
  }
  // Input is set first because the engine reads it while the frame runs; one call is one pointer
  // sample.
  void frame(bool down, vec2 at) {
    e.input.ui.down = down;
    e.input.ui.position = at;
    e.frame(kDt);
  }
  // Press at `from`, carry the pointer by `by` over `steps` frames, let go there.
  void drag(vec2 from, vec2 by, int steps = 10) {
    // One frame for the press, one for each step and one for the release at the last held point:
    // 12 frames with the default 10 steps. The cast keeps i / steps from being a whole-number
    // division, which would hold the pointer still until the final step.
    frame(true, from);
    for (int i = 1; i <= steps; ++i) frame(true, from + by * (static_cast<float>(i) / steps));
    frame(false, from + by);
  }

  Engine e;
  // Points into the scene, which owns the object; a test that clears the scene has to set it again
  // before calling rect() without a parent.
  GameObject* canvas = nullptr;
};

// A carousel-like setup: a strip (the handler) holding a row (the content) of buttons.
struct Strip {
  GameObject* strip;
  RectTransform* row;
  DragHandler* handler;
  test::TestRecorder* begins;
  test::TestRecorder* ends;
};

class UiDrag : public UiCanvas {
protected:
  // At scale 1 the strip covers x 0 to 1080 and y 760 to 1160, with its buttons centred at x 540,
  // 840 and 1140. The scale is put on the strip, so the row and the buttons inherit it.
  Strip makeStrip(float stripScale = 1.f) {
    GameObject& strip = rect("Strip", nullptr, {0, 0}, {1080, 400});
    strip.transform().setLocalScale(vec3(stripScale, stripScale, 1));
    GameObject& row = rect("Row", &strip, {0, 0}, {100, 100}, false);
    for (int i = 0; i < 3; ++i)
      rect("Button" + std::to_string(i + 1), &row, {300.f * i, 0}, {200, 200}).addComponent<Button>();
    auto& h = strip.addComponent<DragHandler>();
    h.content = row.getComponent<RectTransform>();
    // Two recorders, on objects outside the strip, count begins and ends apart and stay active
    // when a test switches the strip off.
    auto& begins = e.scene.createObject("Begins").addComponent<test::TestRecorder>();
    auto& ends = e.scene.createObject("Ends").addComponent<test::TestRecorder>();
    h.onBeginDrag.push_back(bind(begins, "Count"));
    h.onEndDrag.push_back(bind(ends, "Count"));
    return {&strip, row.getComponent<RectTransform>(), &h, &begins, &ends};
  }
};

TEST_F(UiDrag, ContentFollowsThePointerOnScreenWhateverTheScale) {
  struct Case {
    float scale;
    vec2 by;
    float movedX;  // anchored units
  };
  // The row moves in the units of its scaled parent, so the pointer's distance is divided by the
  // scale: -250 / 0.5 = -500 and 120 / 2 = 60. The whole carry counts, including the part needed
  // to pass the threshold.
  for (const Case c : {Case{1.f, {-250, 40}, -250}, Case{0.5f, {-250, 40}, -500}, Case{2.f, {120, -300}, 60}}) {
    SCOPED_TRACE(c.scale);
    // Each case starts from an emptied scene, so a strip of the previous scale cannot take the
    // press. The old canvas pointer must not be used past this point.
    e.scene.clearForLoad(true);
    e.scene.collectDestroyed();
    canvas = &e.scene.createObject("Canvas");
    Strip s = makeStrip(c.scale);
    // A frame with the pointer up comes first, so that the next one is a new press and not a
    // pointer already held.
    e.frame(kDt);
    drag({540, 960}, c.by);
    EXPECT_FLOAT_EQ(s.row->anchoredPosition.x, c.movedX);
    EXPECT_FLOAT_EQ(s.row->anchoredPosition.y, 0.f) << "horizontal only";
    EXPECT_EQ(s.begins->calls, 1);
    EXPECT_EQ(s.ends->calls, 1);
    EXPECT_FALSE(s.handler->dragging());
  }
}

TEST_F(UiDrag, PressesOnTheButtonsPassToTheStripAndShortMovesAreNoDrag) {
  Strip s = makeStrip();
  e.frame(kDt);
  // Button2 sits at +300 from the strip's centre: a press on it drags the row.
  drag({840, 960}, {-300, 0});
  EXPECT_FLOAT_EQ(s.row->anchoredPosition.x, -300.f);
  EXPECT_EQ(s.begins->calls, 1);
  // Less than the threshold: nothing moves and no drag begins or ends.
  drag({540, 960}, {s.handler->dragThreshold * 0.5f, 0});
  // Still -300, and the counts still 1, from the first drag: half the threshold adds nothing.
  EXPECT_FLOAT_EQ(s.row->anchoredPosition.x, -300.f);
  EXPECT_EQ(s.begins->calls, 1);
  EXPECT_EQ(s.ends->calls, 1);
}

TEST_F(UiDrag, PressesElsewhereOrUnderACoverAreNotTaken) {
  Strip s = makeStrip();
  // Spans x 40 to 240, where the strip lies too, so a press at (140, 960) is over both and stops
  // at the cover, though that has no handler.
  rect("Cover", nullptr, {-400, 0}, {200, 400});  // later in scene order: on top of the strip
  e.frame(kDt);
  drag({540, 1500}, {-200, 0});  // above the strip
  drag({140, 960}, {-200, 0});   // on the cover
  EXPECT_FLOAT_EQ(s.row->anchoredPosition.x, 0.f);
  EXPECT_EQ(s.begins->calls, 0);
  // A pointer already held when the strip appears was pressed on something else.
  s.strip->setActive(false);
  // The next frame finds the pointer 240 units further left with the strip active, yet no drag
  // begins, because the press came while it was off.
  frame(true, {540, 960});
  s.strip->setActive(true);
  frame(true, {300, 960});
  frame(false, {300, 960});
  EXPECT_EQ(s.begins->calls, 0);
}

TEST_F(UiDrag, SwitchingTheHandlerOffMidDragEndsTheDrag) {
  Strip s = makeStrip();
  e.frame(kDt);
  frame(true, {540, 960});
  frame(true, {400, 960});
  ASSERT_TRUE(s.handler->dragging());
  // The end event comes from the switching off itself, with no frame run in between; the release
  // that follows must not send a second one.
  s.strip->setActive(false);
  EXPECT_EQ(s.ends->calls, 1);
  EXPECT_FALSE(s.handler->dragging());
  frame(false, {400, 960});
  EXPECT_EQ(s.ends->calls, 1);
}

class UiTriggers : public UiCanvas {
protected:
  // The OverlapLog sits on the same object as the collider it listens for. take() reads that log,
  // so it is meant for colliders made with logs = true.
  UiCollider& collider(const std::string& name, vec2 pos, vec2 size, bool logs = true) {
    GameObject& g = rect(name, nullptr, pos, size, false);
    if (logs) g.addComponent<OverlapLog>();
    return g.addComponent<UiCollider>();
  }
  static std::vector<std::string> take(UiCollider& c) {
    auto* log = c.getComponent<OverlapLog>();
    auto out = log->seen;
    log->seen.clear();
    return out;
  }
  using Seen = std::vector<std::string>;
};

TEST_F(UiTriggers, OverlapsBeginAndEndOnceEachOnBothSides) {
  UiCollider& zone = collider("Zone", {0, 0}, {100, 400});
  UiCollider& card = collider("Card", {300, 0}, {200, 200});
  RectTransform& cardRect = *card.getComponent<RectTransform>();
  // Overlaps change in fixed steps, so two frames are run after each move to let a step fall
  // within them.
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{});
  // Half widths of 50 and 100 give a reach of 150: at 150 the boxes meet without overlapping, at
  // 149 they share one unit.
  cardRect.anchoredPosition.x = 150;  // edges touch: no overlap yet
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{});
  cardRect.anchoredPosition.x = 149;
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{"enter:Card"});
  EXPECT_EQ(take(card), Seen{"enter:Zone"});
  EXPECT_TRUE(zone.touching(card));
  cardRect.anchoredPosition.x = -20;  // still overlapping: nothing new
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{});
  cardRect.anchoredPosition.x = -400;
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{"exit:Card"});
  EXPECT_EQ(take(card), Seen{"exit:Zone"});
}

TEST_F(UiTriggers, SizeOverridesTheRectAndScalesWithTheObject) {
  UiCollider& zone = collider("Zone", {0, 0}, {100, 100});
  UiCollider& card = collider("Card", {180, 0}, {100, 100});
  card.size = vec2(200, 0);  // 200 wide, the rect's height
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{}) << "reach 150 < 180";
  card.transform().setLocalScale(vec3(2, 2, 1));  // 400 wide: reach 250
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{"enter:Card"});
  EXPECT_FLOAT_EQ(card.area().size.x, 400.f);
  // The height was left 0 in size, so it is the rect's 100, doubled by the scale like the width.
  EXPECT_FLOAT_EQ(card.area().size.y, 200.f);
}

TEST_F(UiTriggers, AGoneColliderGivesItsPartnerAnExitUnlessDestroyed) {
  UiCollider& zone = collider("Zone", {0, 0}, {300, 300});
  UiCollider& a = collider("A", {0, 0}, {100, 100});
  UiCollider& b = collider("B", {50, 0}, {100, 100});
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), (Seen{"enter:A", "enter:B"}));
  // A and B overlap each other as well as the zone, so their logs are emptied here for the later
  // reads to start from nothing.
  take(a);
  take(b);
  a.gameObject().setActive(false);
  e.scene.destroy(b.gameObject());
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{"exit:A"}) << "the destroyed one ends silently";
  a.gameObject().setActive(true);
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{"enter:A"});
  // Just the new enter: A's log gained no exit from its own switching off, although the zone heard
  // one.
  EXPECT_EQ(take(a), Seen{"enter:Zone"});
}

TEST_F(UiTriggers, NothingChangesWhileNoFixedStepRuns) {
  UiCollider& zone = collider("Zone", {0, 0}, {100, 100});
  collider("Card", {0, 0}, {100, 100});
  e.time.timeScale = 0;
  // The boxes coincide from the start, but with timeScale 0 no game time passes and so no fixed
  // step looks at them.
  for (int i = 0; i < 5; ++i) e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{});
  e.time.timeScale = 1;
  e.frame(kDt);
  e.frame(kDt);
  EXPECT_EQ(take(zone), Seen{"enter:Card"});
}

TEST(DragOption, ParsesTimePathDistanceAndSeconds) {
  struct Case {
    std::string arg;
    bool ok;
    std::string path;
    double at, dx, seconds;
  };
  // The first colon ends the time and the last two set off distance and seconds, so the path
  // between may hold colons, as Odd:Name does. A negative distance and zero seconds pass; a
  // missing field, an empty path, a negative time or duration and a distance that is not a number
  // are refused. In refused rows the last four fields are filler.
  const Case cases[] = {
      {"1.5:Canvas/Shop/Carousel:-1200:0.5", true, "Canvas/Shop/Carousel", 1.5, -1200, 0.5},
      {"0:A:300:0", true, "A", 0, 300, 0},
      {"2:Odd:Name:40:1", true, "Odd:Name", 2, 40, 1},
      {"1:A:-300", false, "", 0, 0, 0},
      {"1::-300:1", false, "", 0, 0, 0},
      {"-1:A:10:1", false, "", 0, 0, 0},
      {"1:A:x:1", false, "", 0, 0, 0},
      {"1:A:10:-1", false, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    std::string error;
    auto o = parseOptions({"--headless", "--drag", c.arg}, error);
    // A mismatch ends the test here, so o is read further down only when it holds a value.
    ASSERT_EQ(o.has_value(), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("--drag: '" + c.arg + "'"), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(o->drags.size(), 1u);
    EXPECT_EQ(o->drags[0].path, c.path);
    EXPECT_EQ(o->drags[0].at, c.at);
    EXPECT_EQ(o->drags[0].dx, c.dx);
    EXPECT_EQ(o->drags[0].seconds, c.seconds);
  }
  std::string error;
  // Well-formed like the accepted rows above, yet refused, because the flag depends on --headless.
  EXPECT_FALSE(parseOptions({"--drag", "1:A:10:1"}, error));
  EXPECT_NE(error.find("needs --headless"), std::string::npos) << error;
}

}  // namespace
}  // namespace egg
