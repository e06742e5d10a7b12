// Models on the canvas, drawn by the GL renderer offscreen: in their rect, over the images drawn
// before them and under those drawn after, in their material's picture and tint.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/pattern_library.hpp"
#include "platform/render/render_world.hpp"
#include "platform/ui/ui_model.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/offscreen_gl.hpp"

namespace egg {
namespace {

// Draws a sphere as a canvas model through the real GL renderer and judges the result by single
// pixels. The window and renderer are static and serve the whole suite, while each test gets its
// own engine and render world. SetUp skips when there is no renderer and otherwise defines the
// banded material. Tests then create objects in stacking order, call draw and sample the picture
// in canvas units.
class GlUiModel : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    registerPlatformComponents();
    test::openOffscreenGl(270, 480, window_, renderer_);
  }
  static void TearDownTestSuite() { test::closeOffscreenGl(window_, renderer_); }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context";
    renderer_->setQuality(nullptr);
    // Red and white bands, three from bottom to top.
    PatternLibrary::instance().add("testUiModelBands",
                                   {PatternKind::Stripes, vec3(1.f), vec3(0.9f, 0.05f, 0.05f), 1, 3, 0.5f});
    Material m;
    m.name = "Banded";
    m.texture = "testUiModelBands";
    world.materials().define(m);
  }
  GameObject& image(const char* name, vec2 at, vec2 size, vec4 color) {
    GameObject& g = e.scene.createObject(name);
    auto& rt = g.addComponent<RectTransform>();
    // The offset counts from the canvas centre, so -150 across ends up at 540 - 150 = 390.
    rt.anchoredPosition = at;
    rt.size = size;
    g.addComponent<Image>().color = color;
    return g;
  }
  // An upright sphere 1 unit across filling a 400 x 400 rect mid-canvas.
  GameObject& model(const char* material) {
    GameObject& g = e.scene.createObject("Model");
    g.addComponent<RectTransform>().size = vec2(400);
    auto& ui = g.addComponent<UiModel>();
    ui.height = 1.f;
    ui.pitch = 0.f;
    auto& mr = g.addComponent<MeshRenderer>();
    mr.mesh = "sphere 0.5";
    mr.setMaterial(material);
    // The mesh renderer is switched off, yet the tests expect to see the model: here it only
    // carries the mesh and material for the UiModel.
    mr.setEnabled(false);
    return g;
  }
  Screenshot draw() {
    e.frame(1.0 / 60);
    renderer_->draw(e.scene, e.input, window_->drawableWidth(), window_->drawableHeight());
    return renderer_->readView();
  }
  Engine e;
  // Built on the engine's scene, so it must stay declared after e.
  RenderWorld world{e.scene};
  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
};

TEST_F(GlUiModel, SitsBetweenTheImagesBeforeAndAfterIt) {
  image("Under", vec2(0), vec2(1080, 1920), vec4(0.1f, 0.2f, 0.9f, 1));
  model("White");
  image("Over", vec2(-150, 0), vec2(100, 100), vec4(0.1f, 0.9f, 0.1f, 1));
  const Screenshot pic = draw();
  // The sphere spans 340 to 740 across and the later image 340 to 440, so 600 shows the model
  // alone, 390 both, and 840 only the backdrop.
  const vec4 middle = pic.atCanvas(540 + 60, 960);
  EXPECT_GT(middle.r, 0.5f) << "the model does not show over the image before it";
  EXPECT_NEAR(middle.r, middle.b, 0.1f) << "a white model is drawn tinted";
  const vec4 over = pic.atCanvas(540 - 150, 960);
  EXPECT_GT(over.g, 0.8f);
  EXPECT_LT(over.r, 0.2f) << "the image after the model is covered by it";
  const vec4 beside = pic.atCanvas(540 + 300, 960);
  EXPECT_GT(beside.b, 0.8f) << "the model spills out of its rect";
}

TEST_F(GlUiModel, WearsItsMaterialsPictureAndTint) {
  GameObject& g = model("Banded");
  const Screenshot pic = draw();
  // The middle band is the ink, the bands above and below it the ground.
  const vec4 ink = pic.atCanvas(540, 960), ground = pic.atCanvas(540, 960 + 120);
  // Compares red with green rather than with a fixed value, so shading that darkens both does not
  // matter.
  EXPECT_GT(ink.r, ink.g + 0.3f) << "no red band across the middle";
  EXPECT_GT(ground.g, 0.5f) << "no white band above it";
  // Changed after a first draw, so the next one must pick up the new tint; black multiplied into
  // the white band leaves it dark.
  g.getComponent<MeshRenderer>()->material().setColor(Material::kMainColor, vec4(0, 0, 0, 1));
  const Screenshot black = draw();
  const vec4 dark = black.atCanvas(540, 960 + 120);
  EXPECT_LT(dark.r + dark.g + dark.b, 0.5f) << "the tint does not reach the pictured model";
}

}  // namespace
}  // namespace egg
