// The renderer hands the driver's shader compiler back once its first frames have built every
// program: a renderer made afterwards must still build its programs and draw with them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {
namespace {

class GlCompilerReleased : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    WindowConfig config;
    config.offscreen = true;
    config.width = 270;
    config.height = 480;
    window_ = Window::open(config, &error);
    if (!window_) GTEST_SKIP() << "no offscreen GL context: " << error;
    registerPlatformComponents();
    GameObject& g = e_.scene.createObject("Red");
    g.addComponent<RectTransform>().size = vec2(400);
    g.addComponent<Image>().color = vec4(1, 0, 0, 1);
  }
  vec4 centreOf(GlRenderer& renderer) {
    renderer.draw(e_.scene, e_.input, window_->drawableWidth(), window_->drawableHeight());
    return renderer.readView().atCanvas(540, 960);
  }
  Engine e_;
  std::unique_ptr<Window> window_;
};

TEST_F(GlCompilerReleased, ARendererMadeAfterTheReleaseBuildsAndDraws) {
  std::string error;
  auto first = GlRenderer::create(&error);
  ASSERT_NE(first, nullptr) << error;
  for (int frame = 0; frame < 3; ++frame) EXPECT_GT(centreOf(*first).r, 0.9f) << "frame " << frame;
  first.reset();

  auto second = GlRenderer::create(&error);
  ASSERT_NE(second, nullptr) << "programs built after the compiler was released: " << error;
  for (int frame = 0; frame < 3; ++frame) {
    const vec4 c = centreOf(*second);
    EXPECT_GT(c.r, 0.9f) << "frame " << frame;
    EXPECT_LT(c.g, 0.1f) << "frame " << frame;
  }
}

}  // namespace
}  // namespace egg
