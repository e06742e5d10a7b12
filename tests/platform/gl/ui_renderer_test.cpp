// The canvas as drawn: fill modes, sprite shapes, button looks, opacity, texts and stacking.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/offscreen_gl.hpp"

namespace egg {
namespace {

// Draws canvas widgets offscreen and checks the pixels that come out, from fills and sprite shapes
// to button looks, stacking and text. The window and renderer are static and shared within a
// suite, while the engine and its scene are new for each test. A test builds objects with the
// helpers, sets their fields, calls draw for a picture and samples it in canvas units or as
// fractions of a rect. With no camera the background is black, so a pixel's brightness tells
// directly how much was painted there.
class GlCanvas : public ::testing::Test {
protected:
  // The view is a quarter of the 1080 x 1920 reference canvas each way, so one pixel covers four
  // canvas units. GoogleTest runs this once for each suite built on the fixture, the derived ones
  // included.
  static void SetUpTestSuite() { test::openOffscreenGl(270, 480, window_, renderer_); }
  static void TearDownTestSuite() { test::closeOffscreenGl(window_, renderer_); }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context";
    registerPlatformComponents();
  }
  // An image 400 x 400 reference pixels in the middle of the canvas (no camera: black behind).
  Image& image(const char* name, const vec2& centre = vec2(540, 960), const vec2& size = vec2(400)) {
    GameObject& g = e.scene.createObject(name);
    auto& rt = g.addComponent<RectTransform>();
    // Callers give absolute canvas positions, while the rect is placed from the canvas centre: a
    // centre at 700 becomes an offset of 160.
    rt.anchoredPosition = centre - vec2(540, 960);
    rt.size = size;
    return g.addComponent<Image>();
  }
  Screenshot draw() {
    // Draws the scene as it stands without stepping the engine, so the input a test has set is
    // what the renderer sees.
    renderer_->draw(e.scene, e.input, window_->drawableWidth(), window_->drawableHeight());
    return renderer_->readView();
  }
  // A point of an object's rect as fractions of it from its bottom left.
  static vec4 sample(const Screenshot& pic, const GameObject& g, float u, float v) {
    const UiRect r = uiRect(g);
    // For a 400-unit image in mid-canvas, u = 0.75 gives 540 + 0.25 * 400 = 640.
    const vec2 p = r.centre + (vec2(u, v) - vec2(0.5f)) * r.size;
    return pic.atCanvas(p.x, p.y);
  }
  Engine e;
  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
};

struct Probe {
  float u, v;
  bool filled;
};
struct FillCase {
  const char* name;
  const char* sprite;
  const char* method;
  float amount;
  std::vector<Probe> probes;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter interface alone, because GlCanvas already brings in the Test base that
// TestWithParam would add a second time.
class GlCanvasFill : public GlCanvas, public ::testing::WithParamInterface<FillCase> {};

TEST_P(GlCanvasFill, DrawsExactlyTheFilledPartOfTheShape) {
  const FillCase& c = GetParam();
  Image& img = image("Filled");
  img.sprite = c.sprite;
  img.fillMethod = c.method;
  img.fillAmount = c.amount;
  img.color = vec4(1, 0, 0, 1);
  const Screenshot pic = draw();
  // The limits of 0.9 and 0.1 leave no room for half-covered pixels, so probes have to stand clear
  // of a shape's edges. A pixel is 0.01 of the 400-unit rect.
  for (const Probe& p : c.probes) {
    const vec4 px = sample(pic, img.gameObject(), p.u, p.v);
    if (p.filled) {
      EXPECT_GT(px.r, 0.9f) << "(" << p.u << ", " << p.v << ") should be drawn";
    } else {
      EXPECT_LT(px.r, 0.1f) << "(" << p.u << ", " << p.v << ") should be empty";
    }
  }
}

// Radial fills run clockwise from the top: a quarter covers the top right, and three quarters
// leave only the top left empty. The sprite cases with amount 1 are uncut, so they test the
// outline alone. In the cut gear, 0.675 and 0.325 on the diagonal lie equally far from the centre,
// about 0.25, on opposite sides; the ring would cover both, so it is the fill that empties the
// second.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlCanvasFill,
    ::testing::Values(
        FillCase{"HorizontalFromTheLeft",
                 "",
                 "horizontal",
                 0.25f,
                 {{0.1f, 0.5f, true}, {0.2f, 0.9f, true}, {0.4f, 0.5f, false}, {0.9f, 0.5f, false}}},
        FillCase{"VerticalFromTheBottom",
                 "",
                 "vertical",
                 0.6f,
                 {{0.5f, 0.1f, true}, {0.9f, 0.5f, true}, {0.5f, 0.7f, false}, {0.1f, 0.95f, false}}},
        FillCase{"RadialQuarterIsTheTopRight",
                 "",
                 "radial",
                 0.25f,
                 {{0.75f, 0.75f, true}, {0.25f, 0.75f, false}, {0.75f, 0.25f, false}, {0.25f, 0.25f, false}}},
        FillCase{"RadialThreeQuartersLeavesTheTopLeft",
                 "",
                 "radial",
                 0.75f,
                 {{0.75f, 0.75f, true}, {0.75f, 0.25f, true}, {0.25f, 0.25f, true}, {0.25f, 0.75f, false}}},
        FillCase{"NothingAtZero", "", "horizontal", 0.f, {{0.02f, 0.5f, false}, {0.5f, 0.5f, false}}},
        FillCase{"DiscLeavesTheCorners",
                 "circle",
                 "horizontal",
                 1.f,
                 {{0.5f, 0.5f, true}, {0.1f, 0.5f, true}, {0.05f, 0.05f, false}, {0.95f, 0.95f, false}}},
        FillCase{
            "PlayIsARightwardTriangle",
            "play",
            "horizontal",
            1.f,
            {{0.5f, 0.5f, true}, {0.3f, 0.7f, true}, {0.9f, 0.9f, false}, {0.9f, 0.1f, false}, {0.1f, 0.5f, false}}},
        FillCase{"PauseIsTwoBars",
                 "pause",
                 "horizontal",
                 1.f,
                 {{0.34f, 0.5f, true}, {0.66f, 0.5f, true}, {0.5f, 0.5f, false}}},
        FillCase{"PanelRoundsItsCorners",
                 "panel",
                 "horizontal",
                 1.f,
                 {{0.5f, 0.5f, true}, {0.5f, 0.98f, true}, {0.005f, 0.005f, false}}},
        FillCase{"BackIsALeftwardArrow",
                 "back",
                 "horizontal",
                 1.f,
                 {{0.5f, 0.5f, true}, {0.25f, 0.5f, true}, {0.5f, 0.85f, false}, {0.9f, 0.9f, false}}},
        FillCase{"GearHasAHoleAndTeeth",
                 "settings",
                 "horizontal",
                 1.f,
                 {{0.5f, 0.5f, false}, {0.725f, 0.5f, true}, {0.02f, 0.02f, false}}},
        FillCase{"GearCutByARadialFill",
                 "settings",
                 "radial",
                 0.25f,
                 {{0.675f, 0.675f, true}, {0.325f, 0.325f, false}, {0.5f, 0.5f, false}}},
        FillCase{"UnknownSpriteIsARectangle",
                 "somethingElse",
                 "horizontal",
                 1.f,
                 {{0.02f, 0.02f, true}, {0.98f, 0.98f, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LookCase {
  const char* name;
  bool interactable;
  bool pointerHeld;
  float alpha;
  float grey;  // white on black comes out this bright
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class GlCanvasLooks : public GlCanvas, public ::testing::WithParamInterface<LookCase> {};

// The pointer rests on the button's centre in every case, so only whether it is held changes. The
// tolerance of 0.03 is about eight steps of an 8-bit channel.
TEST_P(GlCanvasLooks, ButtonsShowPressedAndOffAndImagesTheirOpacity) {
  const LookCase& c = GetParam();
  Image& img = image("Button");
  img.color = vec4(1, 1, 1, c.alpha);
  auto& b = img.gameObject().addComponent<Button>();
  b.interactable = c.interactable;
  e.input.ui.down = c.pointerHeld;
  e.input.ui.position = vec2(540, 960);
  const vec4 px = sample(draw(), img.gameObject(), 0.5f, 0.5f);
  EXPECT_NEAR(px.r, c.grey, 0.03f);
  EXPECT_NEAR(px.g, c.grey, 0.03f);
}

// NotInteractable also holds the pointer down, yet expects 0.35 and not 0.75: the off look wins
// over the pressed one. HalfOpaque is white at alpha 0.5 over black, hence 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, GlCanvasLooks,
                         ::testing::Values(LookCase{"Normal", true, false, 1.f, 1.f},
                                           LookCase{"Pressed", true, true, 1.f, 0.75f},
                                           LookCase{"NotInteractable", false, true, 1.f, 0.35f},
                                           LookCase{"HalfOpaque", true, false, 0.5f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlCanvas, LaterImagesDrawOverEarlierOnesAsHitsCountThem) {
  Image& under = image("Under", vec2(500, 960));
  under.color = vec4(1, 0, 0, 1);
  Image& over = image("Over", vec2(700, 960));
  over.color = vec4(0, 0, 1, 1);
  const Screenshot pic = draw();
  // The images span 300 to 700 and 500 to 900, so 600 lies in both and 360 in the first alone.
  const vec4 overlap = pic.atCanvas(600, 960);
  EXPECT_GT(overlap.b, 0.9f);
  EXPECT_LT(overlap.r, 0.1f);
  EXPECT_GT(pic.atCanvas(360, 960).r, 0.9f);
  over.gameObject().setActive(false);
  EXPECT_GT(draw().atCanvas(600, 960).r, 0.9f) << "an inactive image still draws";
}

// Texts and pictures draw with different programs, and a picture drawn after a text must still
// blend over it.
TEST_F(GlCanvas, ATextBetweenTwoImagesBlendsBetweenThem) {
  Image& under = image("Under");
  under.color = vec4(1, 0, 0, 1);
  GameObject& label = e.scene.createObject("Label");
  label.addComponent<RectTransform>().size = vec2(800, 300);
  auto& text = label.addComponent<Text>();
  text.fontSize = 200;
  text.text = "HHH";
  text.color = vec4(0, 1, 0, 1);
  // Larger than the label's 800 x 300 rect, so it covers the whole text. Half-opaque blue over
  // full green leaves 0.5 green; text drawn on top would stay near 1.
  Image& over = image("Over", vec2(540, 960), vec2(900, 400));
  over.color = vec4(0, 0, 1, 0.5f);
  // Takes the maximum over the whole picture, so the test need not know where the glyphs fall;
  // only the text has any green.
  auto greenest = [](const Screenshot& pic) {
    float g = 0.f;
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) g = std::max(g, pic.pixel(x, y).g);
    return g;
  };
  EXPECT_NEAR(greenest(draw()), 0.5f, 0.05f) << "the text drew over the image after it";
  over.gameObject().setActive(false);
  // Without the cover the text reaches full green, which shows that the 0.5 above came from
  // blending and not from a dim text.
  EXPECT_GT(greenest(draw()), 0.9f);
}

TEST_F(GlCanvas, TextDrawsInsideItsPlaceAndFollowsItsContent) {
  GameObject& g = e.scene.createObject("Label");
  auto& rt = g.addComponent<RectTransform>();
  rt.size = vec2(800, 300);
  auto& text = g.addComponent<Text>();
  text.fontSize = 160;
  text.color = vec4(1, 1, 0, 1);
  // Counts lit pixels on one side of the label's rect: those within it when inside is true, those
  // beyond it when false.
  auto lit = [&](const Screenshot& pic, bool inside) {
    int n = 0;
    const UiRect r = uiRect(g);
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        // Pixel centres turned into canvas units: column 100 of 270 becomes 100.5 / 270 * 1080 =
        // 402.
        const vec2 c((x + 0.5f) / pic.width * 1080.f, (y + 0.5f) / pic.height * 1920.f);
        if (r.contains(c) == inside && pic.pixel(x, y).r > 0.5f) ++n;
      }
    return n;
  };
  text.text = "HELLO";
  const Screenshot hello = draw();
  const int helloInside = lit(hello, true);
  EXPECT_GT(helloInside, 200);
  EXPECT_EQ(lit(hello, false), 0);

  text.text = "I";
  const int narrow = lit(draw(), true);
  EXPECT_GT(narrow, 10);
  EXPECT_LT(narrow * 3, helloInside) << "a changed text drew its old layout";
  text.text = "HELLO";
  // The same component returns to its first content and must light exactly as many pixels, with
  // nothing left over from the narrow text.
  EXPECT_EQ(lit(draw(), true), helloInside);
}

// On a small view a thin glyph's quad is narrower than a pixel: wherever it falls between pixel
// centres, the letter still shows.
class GlCanvasThinGlyph : public GlCanvas, public ::testing::WithParamInterface<float> {};

TEST_P(GlCanvasThinGlyph, ShowsWhereverItFallsBetweenPixels) {
  GameObject& g = e.scene.createObject("Label");
  auto& rt = g.addComponent<RectTransform>();
  // The parameter is in canvas units, so 1 moves the letter by a quarter of a pixel.
  rt.anchoredPosition = vec2(GetParam(), 0.f);
  rt.size = vec2(200, 100);
  auto& text = g.addComponent<Text>();
  // 6.5 pixels high on the 270-wide view: the stem of an "l" is about half a pixel wide.
  text.fontSize = 26;
  text.text = "l";
  text.color = vec4(1, 1, 1, 1);
  const Screenshot pic = draw();
  float brightest = 0.f;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) brightest = std::max(brightest, pic.pixel(x, y).r);
  // The bound is low because a stem half a pixel wide can only light a pixel in part, and less
  // still when it straddles two.
  EXPECT_GT(brightest, 0.15f) << "the letter vanished";
}

// A view pixel is four canvas units here: a quarter pixel apart.
INSTANTIATE_TEST_SUITE_P(SubPixelPlaces, GlCanvasThinGlyph, ::testing::Values(0.f, 1.f, 2.f, 3.f, 5.f, 6.f, 7.f));

}  // namespace
}  // namespace egg
