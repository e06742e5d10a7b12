// The canvas draw list of a tiny scene, no GL: which widgets show, in which state and order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/ui/ui_draw_list.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {
namespace {

// Builds small scenes by hand, passes them to UiDrawList::build and reads the resulting items,
// without running an engine frame. The fixture holds the engine, a sprite registry of its own and
// one list that is rebuilt in place. Two parameterised suites cover how a widget's state tints or
// removes it, and what is dropped as off the canvas or covered. The other tests cover order, hits,
// reuse of storage, and the covers that tell whether the scene behind can show.
class UiDrawListTest : public ::testing::Test {
protected:
  void SetUp() override { registerPlatformComponents(); }
  // For a root widget, centre is in canvas units and the middle (540, 960) is taken off to get the
  // anchored position: (300, 960) becomes (-240, 0). With a parent it is the offset from the
  // parent's centre and is used as it stands.
  GameObject& widget(const char* name, vec2 centre, vec2 size = vec2(200), GameObject* parent = nullptr) {
    GameObject& g = e.scene.createObject(name, parent);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = parent ? centre : centre - vec2(540, 960);
    rt.size = size;
    return g;
  }
  // The default colour is opaque with red at 0.8, which leaves room for a tint to darken it
  // measurably.
  Image& image(GameObject& g, const char* sprite = "", vec4 color = vec4(0.8f, 0.6f, 0.4f, 1.f)) {
    auto& img = g.addComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    return img;
  }
  // No frame runs; the new state counts from the next build, which is handed the input directly.
  void holdPointer(bool down, vec2 at) {
    e.input.ui.down = down;
    e.input.ui.position = at;
  }
  // The reference is to the list's own items, so after another build it shows the new ones; copy
  // whatever has to be compared across builds.
  const std::vector<UiDrawItem>& build() {
    list.build(e.scene, e.input, sprites);
    return list.items();
  }
  Engine e;
  SpriteRegistry sprites;
  UiDrawList list;
};

// One button-like widget in the middle of the canvas, changed by each case, with the pointer
// held or not at a point.
struct StateCase {
  const char* name;
  // A plain function pointer, so a case's lambda cannot capture and works on the three objects it
  // is handed.
  void (*change)(GameObject& g, Image& img, Button& b);
  bool pointerHeld;
  vec2 pointer;
  bool drawn;
  vec4 tint;  // times the image's colour
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class UiDrawListStates : public UiDrawListTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(UiDrawListStates, DecidesWhetherAndHowAWidgetShows) {
  const StateCase& c = GetParam();
  GameObject& g = widget("Button", vec2(540, 960));
  Image& img = image(g);
  // Copied before the change runs, so the tint is measured against the colour the image started
  // with.
  const vec4 color = img.color;
  c.change(g, img, g.addComponent<Button>());
  holdPointer(c.pointerHeld, c.pointer);
  const auto& items = build();
  ASSERT_EQ(items.size(), c.drawn ? 1u : 0u);
  if (!c.drawn) return;
  EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Shape);
  // Red 0.8 comes out as 0.6 when pressed, and as 0.56 with alpha 0.5 when the button is not
  // interactable.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(items[0].color[i], (color * c.tint)[i]) << "channel " << i;
}

// Pressed darkens red, green and blue and leaves alpha at 1; off also halves alpha, which is why
// such a button does not count as a cover in the hidden cases further down.
const vec4 kPlain(1.f), kPressed(0.75f, 0.75f, 0.75f, 1.f), kOff(0.7f, 0.7f, 0.7f, 0.5f);
// The widget spans y 860 to 1060, so kBeside misses it by 240.
const vec2 kOver(540, 960), kBeside(540, 1300);
void asIs(GameObject&, Image&, Button&) {}

// The rows with the pointer held over the widget settle which state wins: not interactable beats
// pressed, and a disabled Button applies neither tint. The final lambda turns case names into test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiDrawListStates,
    ::testing::Values(
        StateCase{"Plain", asIs, false, kOver, true, kPlain},
        StateCase{"InactiveObject", [](GameObject& g, Image&, Button&) { g.setActive(false); }, false, kOver, false,
                  kPlain},
        StateCase{"DisabledImage", [](GameObject&, Image& i, Button&) { i.setEnabled(false); }, false, kOver, false,
                  kPlain},
        StateCase{"Transparent", [](GameObject&, Image& i, Button&) { i.color.a = 0.f; }, false, kOver, false, kPlain},
        StateCase{"NoArea", [](GameObject& g, Image&, Button&) { g.getComponent<RectTransform>()->size.y = 0.f; },
                  false, kOver, false, kPlain},
        StateCase{"PressedUnderTheHeldPointer", asIs, true, kOver, true, kPressed},
        StateCase{"PointerHeldElsewhere", asIs, true, kBeside, true, kPlain},
        StateCase{"NotInteractableEvenWhenHeld", [](GameObject&, Image&, Button& b) { b.interactable = false; }, true,
                  kOver, true, kOff},
        StateCase{"DisabledButtonIsAPlainImage",
                  [](GameObject&, Image&, Button& b) {
                    // Set as well, so that the off tint would show if a disabled Button still
                    // counted.
                    b.interactable = false;
                    b.setEnabled(false);
                  },
                  true, kOver, true, kPlain}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiDrawListTest, ItemsComeInSceneOrderEachTextOverItsImage) {
  sprites.add("badge", {UiShape::Cross, 0.25f});
  GameObject& back = widget("Back", vec2(540, 960), vec2(1000, 400));
  image(back, "PANEL");
  GameObject& titled = widget("Titled", vec2(300, 960), vec2(400, 100));
  Image& bar = image(titled, "button");
  bar.fillMethod = "Radial360";
  bar.fillAmount = 0.3f;
  auto& title = titled.addComponent<Text>();
  title.text = "Best";
  title.fontSize = 60.f;
  // Its centre is Back's 540 plus 100. It was created after Titled and is drawn after it, although
  // its parent came before both.
  GameObject& badge = widget("Badge", vec2(100, 0), vec2(80, 40), &back);
  badge.transform().setLocalScale(vec3(2.f, 2.f, 1.f));
  image(badge, "badge");
  auto& count = badge.addComponent<Text>();
  count.text = "12";
  widget("Empty", vec2(540, 960)).addComponent<Text>();  // no text: nothing to draw

  const auto& items = build();
  // One item for Back, two each for Titled and Badge, none for Empty.
  ASSERT_EQ(items.size(), 5u);
  using K = UiDrawItem::Kind;
  EXPECT_EQ(items[0].kind, K::Shape);
  EXPECT_EQ(items[0].shape, UiShape::Rounded) << "names match without case";
  // The fraction is taken of the shorter half side. Back is 400 high, so 200 * 0.12 = 24; Titled
  // is 100 high, so 50 * 0.4 = 20; Badge is 40 high, doubled by its scale, so 40 * 0.25 = 10.
  EXPECT_FLOAT_EQ(items[0].corner, 200.f * 0.12f);
  EXPECT_EQ(items[1].kind, K::Shape);
  EXPECT_EQ(items[1].fill, FillMethod::Radial);
  EXPECT_FLOAT_EQ(items[1].fillAmount, 0.3f);
  EXPECT_FLOAT_EQ(items[1].corner, 50.f * 0.4f);
  EXPECT_EQ(items[2].kind, K::Text);
  EXPECT_EQ(list.textOf(items[2]), "Best");
  EXPECT_FLOAT_EQ(items[2].fontSize, 60.f);
  EXPECT_EQ(items[3].kind, K::Shape);
  EXPECT_EQ(items[3].shape, UiShape::Cross);
  EXPECT_EQ(items[3].centre, vec2(640, 960));
  EXPECT_EQ(items[3].half, vec2(80, 40)) << "its rect grows with its scale";
  EXPECT_FLOAT_EQ(items[3].corner, 40.f * 0.25f);
  EXPECT_EQ(items[4].kind, K::Text);
  EXPECT_EQ(list.textOf(items[4]), "12");
  EXPECT_EQ(items[4].scale, vec2(2.f)) << "glyphs scale with their object";
}

TEST_F(UiDrawListTest, APressShowsOnTheButtonTheHitTestFinds) {
  // The button spans x 340 to 740, the icon 390 to 490 and the cover 590 to 690, so the points at
  // 440 and 640 each lie over the button and one other widget.
  GameObject& button = widget("Button", vec2(540, 960), vec2(400));
  const float normal = image(button).color.r;
  button.addComponent<Button>();
  GameObject& icon = widget("Icon", vec2(-100, 0), vec2(100), &button);  // its hits go to the button above
  image(icon);
  GameObject& cover = widget("Cover", vec2(640, 960), vec2(100));  // later: on top of the button
  Image& coverImage = image(cover);
  auto pressed = [&](vec2 at) {
    holdPointer(true, at);
    // The button was created first and neither other widget is large enough to hide it, so it is
    // item 0; a press takes its red from 0.8 to 0.6.
    return build()[0].color.r < normal;
  };
  EXPECT_TRUE(pressed({440, 960})) << "held over its child";
  EXPECT_FALSE(pressed({640, 960})) << "held over the cover";
  // The cover is still drawn but no longer stops the hit, which goes on to the button beneath.
  coverImage.raycastTarget = false;
  EXPECT_TRUE(pressed({640, 960})) << "the cover takes no hits";
}

TEST_F(UiDrawListTest, ASteadyFrameReusesItsStorage) {
  // The labels are 80 apart and 200 high, so later images leave the lowest 80 units of an earlier
  // one in view and no image is left out as covered.
  for (int i = 0; i < 20; ++i) {
    GameObject& g = widget("Label", vec2(540, 100.f + 80.f * i));
    image(g);
    g.addComponent<Text>().text = "label number " + std::to_string(i);
  }
  const auto& items = build();
  ASSERT_EQ(items.size(), 40u);
  // Addresses noted after the first build; finding the same ones after the second shows that the
  // buffers were kept. The items alternate image and text, so 1 is the first text and 39 the last.
  const UiDrawItem* storage = items.data();
  const char* text = list.textOf(items[1]).data();
  build();
  EXPECT_EQ(items.data(), storage);
  EXPECT_EQ(list.textOf(items[1]).data(), text);
  EXPECT_EQ(list.textOf(items[39]), "label number 19");
}

}  // namespace
}  // namespace egg

namespace egg {
namespace {

// A widget and, drawn after it (on top), a cover; each case changes one of them.
struct HiddenCase {
  const char* name;
  vec2 centre, size;             // of the widget
  vec2 coverCentre, coverSize;   // zero size: no cover
  void (*change)(Image& cover);  // null: an opaque rectangle
  bool widgetDrawn;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class UiDrawListHidden : public UiDrawListTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(UiDrawListHidden, LeavesOutWhatCannotShow) {
  const HiddenCase& c = GetParam();
  GameObject& w = widget("Widget", c.centre, c.size);
  // Red 0.2 marks the widget and 0.9 the cover, and the search below parts them at 0.5. That holds
  // even for the cover with the off tint, whose red falls to 0.63.
  image(w).color = vec4(0.2f, 0.4f, 0.6f, 1.f);
  if (c.coverSize.x > 0) {
    Image& cover = image(widget("Cover", c.coverCentre, c.coverSize), "", vec4(0.9f, 0.9f, 0.9f, 1.f));
    if (c.change) c.change(cover);
  }
  const auto& items = build();
  const bool drawn = std::any_of(items.begin(), items.end(), [](const UiDrawItem& i) { return i.color.r < 0.5f; });
  EXPECT_EQ(drawn, c.widgetDrawn);
}

const vec2 kMid(540, 960), kNone(0);

INSTANTIATE_TEST_SUITE_P(
    Cases, UiDrawListHidden,
    ::testing::Values(
        HiddenCase{"OnTheCanvas", kMid, vec2(200), kMid, kNone, nullptr, true},
        HiddenCase{"AboveTheCanvas", vec2(540, 2340), vec2(700, 220), kMid, kNone, nullptr, false},
        HiddenCase{"BelowTheCanvas", vec2(540, -101), vec2(200), kMid, kNone, nullptr, false},
        HiddenCase{"LeftOfTheCanvas", vec2(-100, 960), vec2(200), kMid, kNone, nullptr, false},
        HiddenCase{"RightOfTheCanvas", vec2(1180, 960), vec2(200), kMid, kNone, nullptr, false},
        HiddenCase{"AStripOnTheCanvas", vec2(540, -99), vec2(200), kMid, kNone, nullptr, true},
        HiddenCase{"UnderAnOpaqueRectangle", kMid, vec2(200), kMid, vec2(200), nullptr, false},
        HiddenCase{"PartlyUnderIt", kMid, vec2(200), vec2(545, 960), vec2(200), nullptr, true},
        HiddenCase{"UnderATranslucentOne", kMid, vec2(200), kMid, vec2(400), [](Image& i) { i.color.a = 0.95f; }, true},
        HiddenCase{"WithinARoundedOnesCorners", kMid, vec2(200), kMid, vec2(400), [](Image& i) { i.sprite = "panel"; },
                   false},
        HiddenCase{"ReachingIntoARoundedOnesCorner", kMid, vec2(380), kMid, vec2(400),
                   [](Image& i) { i.sprite = "panel"; }, true},
        HiddenCase{"UnderOneFadedToRestJustShortOfOpaque", kMid, vec2(200), kMid, vec2(400),
                   [](Image& i) { i.color.a = 0.9999f; }, false},
        HiddenCase{"UnderAPartlyFilledOne", kMid, vec2(200), kMid, vec2(400), [](Image& i) { i.fillAmount = 0.99f; },
                   true},
        HiddenCase{"UnderADisabledOne", kMid, vec2(200), kMid, vec2(400), [](Image& i) { i.setEnabled(false); }, true},
        HiddenCase{"UnderAButtonFadedByBeingOff", kMid, vec2(200), kMid, vec2(400),
                   [](Image& i) { i.gameObject().addComponent<Button>().interactable = false; }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiDrawListTest, ACoverDrawnBeforeAWidgetHidesNothing) {
  // Fills the canvas but comes first, so the later image is painted over it and both stay. The
  // scene behind is hidden all the same.
  image(widget("Panel", kMid, vec2(1080, 1920)));
  image(widget("OnTop", kMid, vec2(100)));
  EXPECT_EQ(build().size(), 2u);
  EXPECT_TRUE(list.hidesScene());
}

// A text is hidden only where every glyph it can have is under the cover, whatever its rect.
TEST_F(UiDrawListTest, ATextIsHiddenOnlyWhereAllItsGlyphsWouldBe) {
  // The rect stays 100 by 50, inside the 600 by 300 cover, so the text and its scale are what
  // change the answer.
  GameObject& label = widget("Label", kMid, vec2(100, 50));
  Text& text = label.addComponent<Text>();
  text.fontSize = 40.f;
  image(widget("Cover", kMid, vec2(600, 300)));
  // Looks for the Text kind because the cover's own shape is in the list too.
  auto textShown = [&] {
    const auto& items = build();
    return std::any_of(items.begin(), items.end(),
                       [](const UiDrawItem& i) { return i.kind == UiDrawItem::Kind::Text; });
  };
  text.text = "OK";
  EXPECT_FALSE(textShown());
  // 31 characters at size 40: to stay under a cover 600 wide they would have to average less than
  // 20 units each.
  text.text = "A LABEL FAR WIDER THAN ITS RECT";
  EXPECT_TRUE(textShown());
  text.text = "1\n2\n3\n4";
  EXPECT_TRUE(textShown()) << "four lines reach above the cover";
  text.text = "1\n2";
  EXPECT_FALSE(textShown());
  text.text = "OK";
  // 40 * 8 = 320 is more than the cover's height of 300, so the same text that was hidden at scale
  // 1 now shows.
  label.transform().setLocalScale(vec3(8.f, 8.f, 1.f));
  EXPECT_TRUE(textShown()) << "scaled up, as an animation inflates it";
}

// The box the world need not be drawn behind: the largest an opaque item paints whole, a rounded
// one's within its corners, none of one that is not opaque.
TEST_F(UiDrawListTest, TheLargestCoverIsTheBiggestBoxAnOpaqueItemPaintsWhole) {
  // Spans x 140 to 940 and y 660 to 1260.
  Image& panel = image(widget("Panel", kMid, vec2(800, 600)), "panel");
  image(widget("Button", vec2(300, 300), vec2(300, 100)), "button");
  // Wider than the panel, yet it offers no cover: once the panel is faded below, the largest one
  // left is smaller than the button's 300 by 100.
  image(widget("Disc", kMid, vec2(900)), "circle");
  build();
  ASSERT_TRUE(list.largestCover().has_value());
  const UiDrawList::Box box = *list.largestCover();
  // Comes to 36, so the box's left edge has to fall between 140 and 176.
  const float corner = 0.12f * 300.f;  // the panel sprite's corner, of its shorter half
  EXPECT_GT(box.min.x, 140.f);
  EXPECT_LT(box.min.x, 140.f + corner) << "a rounded box's cover reaches past its straight edges";
  // Opposite sides must be set in by the same amount, keeping the box centred on the panel.
  EXPECT_NEAR(box.max.x - 540.f, 540.f - box.min.x, 1e-3f);
  EXPECT_NEAR(box.max.y - 960.f, 960.f - box.min.y, 1e-3f);
  EXPECT_GT(box.area(), 0.9f * 800.f * 600.f);
  EXPECT_LT(box.area(), 800.f * 600.f);

  panel.color.a = 0.9f;
  build();
  ASSERT_TRUE(list.largestCover().has_value()) << "the button is opaque still";
  EXPECT_LT(list.largestCover()->area(), 300.f * 100.f);
  // The button's left edge is at 150, and its rounded corners move the box further in.
  EXPECT_GT(list.largestCover()->min.x, 150.f);
}

TEST_F(UiDrawListTest, OnlyAnOpaqueRectangleOverTheWholeCanvasHidesTheScene) {
  Image& panel = image(widget("Panel", kMid, vec2(1080, 1920)));
  build();
  EXPECT_TRUE(list.hidesScene());
  panel.color.a = 0.9f;
  build();
  EXPECT_FALSE(list.hidesScene());
  // Opaque again, so that the 10 units now missing at the top and at the bottom are what decides
  // the last check.
  panel.color.a = 1.f;
  panel.gameObject().getComponent<RectTransform>()->size = vec2(1080, 1900);
  build();
  EXPECT_FALSE(list.hidesScene());
}

}  // namespace
}  // namespace egg
