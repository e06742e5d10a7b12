// The canvas draw list of a tiny scene, no GL: which widgets show, in which state and order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/ui/ui_draw_list.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {
namespace {

class UiDrawListTest : public ::testing::Test {
protected:
  void SetUp() override { registerPlatformComponents(); }
  GameObject& widget(const char* name, vec2 centre, vec2 size = vec2(200), GameObject* parent = nullptr) {
    GameObject& g = e.scene.createObject(name, parent);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = parent ? centre : centre - vec2(540, 960);
    rt.size = size;
    return g;
  }
  Image& image(GameObject& g, const char* sprite = "", vec4 color = vec4(0.8f, 0.6f, 0.4f, 1.f)) {
    auto& img = g.addComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    return img;
  }
  void holdPointer(bool down, vec2 at) {
    e.input.ui.down = down;
    e.input.ui.position = at;
  }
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
  void (*change)(GameObject& g, Image& img, Button& b);
  bool pointerHeld;
  vec2 pointer;
  bool drawn;
  vec4 tint;  // times the image's colour
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class UiDrawListStates : public UiDrawListTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(UiDrawListStates, DecidesWhetherAndHowAWidgetShows) {
  const StateCase& c = GetParam();
  GameObject& g = widget("Button", vec2(540, 960));
  Image& img = image(g);
  const vec4 color = img.color;
  c.change(g, img, g.addComponent<Button>());
  holdPointer(c.pointerHeld, c.pointer);
  const auto& items = build();
  ASSERT_EQ(items.size(), c.drawn ? 1u : 0u);
  if (!c.drawn) return;
  EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Shape);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(items[0].color[i], (color * c.tint)[i]) << "channel " << i;
}

const vec4 kPlain(1.f), kPressed(0.75f, 0.75f, 0.75f, 1.f), kOff(0.7f, 0.7f, 0.7f, 0.5f);
const vec2 kOver(540, 960), kBeside(540, 1300);
void asIs(GameObject&, Image&, Button&) {}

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
  GameObject& badge = widget("Badge", vec2(100, 0), vec2(80, 40), &back);
  badge.transform().setLocalScale(vec3(2.f, 2.f, 1.f));
  image(badge, "badge");
  auto& count = badge.addComponent<Text>();
  count.text = "12";
  widget("Empty", vec2(540, 960)).addComponent<Text>();  // no text: nothing to draw

  const auto& items = build();
  ASSERT_EQ(items.size(), 5u);
  using K = UiDrawItem::Kind;
  EXPECT_EQ(items[0].kind, K::Shape);
  EXPECT_EQ(items[0].shape, UiShape::Rounded) << "names match without case";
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
  GameObject& button = widget("Button", vec2(540, 960), vec2(400));
  const float normal = image(button).color.r;
  button.addComponent<Button>();
  GameObject& icon = widget("Icon", vec2(-100, 0), vec2(100), &button);  // its hits go to the button above
  image(icon);
  GameObject& cover = widget("Cover", vec2(640, 960), vec2(100));  // later: on top of the button
  Image& coverImage = image(cover);
  auto pressed = [&](vec2 at) {
    holdPointer(true, at);
    return build()[0].color.r < normal;
  };
  EXPECT_TRUE(pressed({440, 960})) << "held over its child";
  EXPECT_FALSE(pressed({640, 960})) << "held over the cover";
  coverImage.raycastTarget = false;
  EXPECT_TRUE(pressed({640, 960})) << "the cover takes no hits";
}

TEST_F(UiDrawListTest, ASteadyFrameReusesItsStorage) {
  for (int i = 0; i < 20; ++i) {
    GameObject& g = widget("Label", vec2(540, 100.f + 80.f * i));
    image(g);
    g.addComponent<Text>().text = "label number " + std::to_string(i);
  }
  const auto& items = build();
  ASSERT_EQ(items.size(), 40u);
  const UiDrawItem* storage = items.data();
  const char* text = list.textOf(items[1]).data();
  build();
  EXPECT_EQ(items.data(), storage);
  EXPECT_EQ(list.textOf(items[1]).data(), text);
  EXPECT_EQ(list.textOf(items[39]), "label number 19");
}

}  // namespace
}  // namespace egg
