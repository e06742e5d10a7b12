// The game's icons as the canvas draws them: each a picture inside its rect, none blank or
// filled solid, and no two alike, so an on/off pair or two settings never look the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/content/sprites.hpp"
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

constexpr const char* kIcons[] = {"musicOn", "musicOff", "soundOn", "soundOff", "info",  "rate", "howToPlay",
                                  "shop",    "ad",       "pause",   "play",     "close", "back", "settings"};

class GameIcons : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::openOffscreenGl(270, 480, window_, renderer_); }
  static void TearDownTestSuite() { test::closeOffscreenGl(window_, renderer_); }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context";
    registerPlatformComponents();
    registerGameSprites();
  }
  // Which pixels the icon lights, drawn white on black in a 400 x 400 rect mid-canvas; the
  // count of lit pixels outside the rect comes back in `outside`.
  std::vector<bool> mask(const char* sprite, int* outside) {
    Engine e;
    GameObject& g = e.scene.createObject(sprite);
    auto& rt = g.addComponent<RectTransform>();
    rt.size = vec2(400);
    auto& img = g.addComponent<Image>();
    img.sprite = sprite;
    img.color = vec4(1);
    renderer_->draw(e.scene, e.input, window_->drawableWidth(), window_->drawableHeight());
    const Screenshot pic = renderer_->readView();
    const UiRect r = uiRect(g);
    std::vector<bool> lit;
    *outside = 0;
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        const vec2 c((x + 0.5f) / pic.width * 1080.f, (y + 0.5f) / pic.height * 1920.f);
        const bool on = pic.pixel(x, y).r > 0.5f;
        if (r.contains(c))
          lit.push_back(on);
        else if (on)
          ++*outside;
      }
    return lit;
  }
  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
};

TEST_F(GameIcons, EachIsAPictureInsideItsRect) {
  for (const char* icon : kIcons) {
    int outside = 0;
    const std::vector<bool> lit = mask(icon, &outside);
    ASSERT_FALSE(lit.empty());
    const float share = static_cast<float>(std::count(lit.begin(), lit.end(), true)) / lit.size();
    EXPECT_GT(share, 0.08f) << icon << " is (nearly) blank";
    EXPECT_LT(share, 0.7f) << icon << " is a filled block, no picture";
    EXPECT_EQ(outside, 0) << icon << " spills out of its rect";
  }
}

TEST_F(GameIcons, NoTwoLookAlike) {
  std::vector<std::vector<bool>> masks;
  for (const char* icon : kIcons) {
    int outside = 0;
    masks.push_back(mask(icon, &outside));
  }
  for (size_t a = 0; a < masks.size(); ++a)
    for (size_t b = a + 1; b < masks.size(); ++b) {
      size_t differ = 0;
      for (size_t i = 0; i < masks[a].size(); ++i) differ += masks[a][i] != masks[b][i];
      EXPECT_GT(differ * 20, masks[a].size()) << kIcons[a] << " and " << kIcons[b] << " look alike";
    }
}

}  // namespace
}  // namespace egg
