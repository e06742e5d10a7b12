// The pointer's way onto the canvas: where a press at a scene path would land or why no pointer
// could press there, presses off the canvas, and buttons shrunk to nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/input_state.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/test_components.hpp"

namespace egg {
namespace {

// A canvas of buttons, each counting its clicks: one in the middle, one covered by a panel, one
// below the bottom edge, one half over the right edge, one shrunk to nothing, one whose image
// takes no hits, one switched off.
class PointerCanvas : public ::testing::Test {
protected:
  void SetUp() override {
    test::registerTestComponents();
    canvas = &e.scene.createObject("Canvas");
    button("Middle", vec2(0, 0), vec2(200, 200));
    button("Covered", vec2(0, 500), vec2(200, 200));
    image("Panel", vec2(0, 500), vec2(400, 400));  // later in scene order: on top
    button("Below", vec2(0, -1260), vec2(640, 190));
    button("HalfOff", vec2(540, 0), vec2(200, 100));
    button("Shrunk", vec2(0, -500), vec2(200, 200)).transform().setLocalScale(vec3(0.f, 0.f, 1.f));
    button("NoHits", vec2(300, -500), vec2(100, 100)).getComponent<Image>()->raycastTarget = false;
    button("Off", vec2(-300, -500), vec2(100, 100)).setActive(false);
  }
  GameObject& image(const char* name, vec2 at, vec2 size) {
    GameObject& g = e.scene.createObject(name, canvas);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = at;
    rt.size = size;
    g.addComponent<Image>();
    return g;
  }
  GameObject& button(const char* name, vec2 at, vec2 size) {
    GameObject& g = image(name, at, size);
    auto& counter = g.addComponent<test::TestRecorder>();
    MethodBinding click;
    click.ref.assign(&counter);
    click.method = "Count";
    g.addComponent<Button>().onClick.push_back(std::move(click));
    return g;
  }
  int clicks(const char* name) {
    return e.scene.findByPath(std::string("Canvas/") + name)->getComponent<test::TestRecorder>()->calls;
  }

  Engine e;
  GameObject* canvas = nullptr;
};

TEST_F(PointerCanvas, APressLandsWhereARealPointerCouldPressOrSaysWhyNot) {
  struct Case {
    const char* path;
    bool pressable;
    vec2 at;             // where the press lands, if it can
    const char* reason;  // why not, if it cannot
  };
  const Case cases[] = {
      {"Canvas/Middle", true, {540, 960}, ""},
      {"Canvas/HalfOff", true, {1030, 960}, ""},  // the middle of the half on the canvas
      {"Canvas/Covered", false, {}, "'Canvas/Covered' is covered by 'Canvas/Panel'"},
      {"Canvas/Below",
       false,
       {},
       "'Canvas/Below' is off screen (its centre at 540, -300 lies outside the 1080 x 1920 canvas)"},
      {"Canvas/Shrunk", false, {}, "'Canvas/Shrunk' has no size on screen"},
      {"Canvas/NoHits", false, {}, "'Canvas/NoHits' takes no pointer hits"},
      {"Canvas/Off", false, {}, "'Canvas/Off' is not active"},
      {"Canvas/Nothing", false, {}, "no object at 'Canvas/Nothing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    vec2 at(-1.f);
    std::string why;
    EXPECT_EQ(uiPressPoint(e.scene, c.path, &at, &why), c.pressable);
    if (c.pressable) {
      EXPECT_EQ(at, c.at);
    } else {
      EXPECT_EQ(why, c.reason);
    }
    // A click by path is refused for the same reason and presses nothing.
    std::string clickWhy;
    EXPECT_EQ(uiClickObject(e.scene, c.path, &clickWhy), c.pressable);
    EXPECT_EQ(clickWhy, c.reason);
  }
  EXPECT_EQ(clicks("Middle"), 1);
  EXPECT_EQ(clicks("HalfOff"), 1);
  for (const char* refused : {"Covered", "Below", "Shrunk", "NoHits", "Off"}) EXPECT_EQ(clicks(refused), 0) << refused;
}

// A press at a point: the button there takes it, anywhere else it is the egg's tap. Beside the
// canvas (a landscape window's bars) nothing is hit, though the part of a button over the edge
// would be drawn there.
TEST_F(PointerCanvas, APressIsTheButtonsWhereOneIsAndTheTapElsewhere) {
  struct Case {
    vec2 at;
    const char* button;  // the one that takes it, or null for a tap
  };
  const Case cases[] = {
      {{540, 960}, "Middle"},   {{440, 1060}, "Middle"},  // its corner
      {{540, 1460}, nullptr},                             // the panel over Covered is no button
      {{1030, 960}, "HalfOff"}, {{1100, 960}, nullptr},   // beside the canvas
      {{540, 460}, nullptr},                              // Shrunk, scaled to nothing
      {{840, 460}, nullptr},                              // NoHits
      {{540, -300}, nullptr},                             // Below, off the canvas
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    InputState in;
    Button* took = uiPress(e.scene, in, c.at);
    EXPECT_EQ(took ? took->gameObject().name() : std::string(), c.button ? c.button : "");
    EXPECT_EQ(in.tap.pressedThisFrame, c.button == nullptr);
  }
}

TEST_F(PointerCanvas, AButtonThatIsNotInteractableStillTakesThePress) {
  e.scene.findByPath("Canvas/Middle")->getComponent<Button>()->interactable = false;
  InputState in;
  EXPECT_NE(uiPress(e.scene, in, vec2(540, 960)), nullptr);
  EXPECT_FALSE(in.tap.pressedThisFrame) << "a greyed button is still a button under the finger";
  EXPECT_EQ(clicks("Middle"), 0);
}

}  // namespace
}  // namespace egg
