// The renderer hands the driver's shader compiler back once it has linked every program: its
// warm-up and a renderer made afterwards must still build their programs and draw with them. It links
// only the programs of the path it draws with, since the driver keeps a megabyte or so for each.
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

// The programs linked in the context now (names are handed out from 1 up).
int linkedPrograms() {
  int linked = 0;
  for (GLuint name = 1; name < 256; ++name) {
    GLint ok = GL_FALSE;
    gl.GetProgramiv(name, GL_LINK_STATUS, &ok);
    if (gl.GetError() == GL_NO_ERROR && ok == GL_TRUE) ++linked;
  }
  return linked;
}

TEST_F(GlCompilerReleased, TheOtherPathLinksItsProgramsWhenFirstTakenAndOnlyOnce) {
  std::string error;
  auto renderer = GlRenderer::create(&error);
  ASSERT_NE(renderer, nullptr) << error;
  const bool software = renderer->softwareRasterizer();
  for (int frame = 0; frame < 3; ++frame) EXPECT_GT(centreOf(*renderer).r, 0.9f) << "frame " << frame;
  const int own = linkedPrograms();

  // Per pixel and the sky's gradient for the CPU's path, the two per-vertex programs the other way.
  renderer->setSoftwarePath(!software);
  renderer->setSkyGradient(software);
  EXPECT_EQ(linkedPrograms(), own + 2);
  EXPECT_GT(centreOf(*renderer).r, 0.9f);
  renderer->setSoftwarePath(software);
  renderer->setSkyGradient(!software);
  renderer->setSoftwarePath(!software);
  EXPECT_EQ(linkedPrograms(), own + 2) << "a path taken again linked its programs again";
  EXPECT_GT(centreOf(*renderer).r, 0.9f);
}

}  // namespace
}  // namespace egg
