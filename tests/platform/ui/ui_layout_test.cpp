// Placing a UI object within its parent's placement, as the shop's carousel does for its buttons,
// must give what placing it from the root gives, bit for bit, through scales, anchors and objects
// without a RectTransform.
#include "platform/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {
namespace {

bool same(const UiPlacement& a, const UiPlacement& b) {
  return a.rect.centre == b.rect.centre && a.rect.size == b.rect.size && a.scale == b.scale;
}

class UiLayout : public ::testing::Test {
protected:
  void SetUp() override { registerPlatformComponents(); }
  GameObject& rect(const char* name, GameObject* parent, vec2 at, vec2 size, vec2 anchor, vec3 scale) {
    GameObject& g = e.scene.createObject(name, parent);
    auto& rt = g.addComponent<RectTransform>();
    rt.anchoredPosition = at;
    rt.size = size;
    rt.anchor = anchor;
    g.transform().setLocalScale(scale);
    return g;
  }
  Engine e;
};

TEST_F(UiLayout, PlacingInTheParentsPlacementMatchesPlacingFromTheRoot) {
  GameObject& canvas = e.scene.createObject("Canvas");
  GameObject& panel = rect("Panel", &canvas, {-37.5f, 120.f}, {900.f, 400.f}, {0.25f, 0.75f}, {0.8f, 1.1f, 1.f});
  GameObject& bare = e.scene.createObject("Bare", &panel);  // fills its parent
  bare.transform().setLocalScale({0.9f, 0.7f, 1.f});
  GameObject& row = rect("Row", &bare, {13.f, -7.25f}, {600.f, 300.f}, {0.5f, 0.f}, {1.f, 1.f, 1.f});
  for (GameObject* parent : {&canvas, &panel, &bare, &row}) {
    SCOPED_TRACE(parent->name());
    const UiPlacement in = uiPlacement(*parent);
    for (int i = 0; i < 4; ++i) {
      GameObject& button = rect("Button", parent, {300.f * float(i) - 450.f, 3.5f * float(i)},
                                {250.f, 180.f + float(i)}, {0.1f * float(i), 0.5f},
                                {1.f + 0.05f * float(i), 0.95f, 1.f});
      EXPECT_TRUE(same(placeIn(in, button), uiPlacement(button))) << "button " << i;
      EXPECT_EQ(uiRect(button).centre, uiPlacement(button).rect.centre);
    }
  }
  // The root's own placement is the whole canvas.
  const UiPlacement root = uiPlacement(canvas);
  EXPECT_EQ(root.rect.centre, kCanvasSize * 0.5f);
  EXPECT_EQ(root.rect.size, kCanvasSize);
}

}  // namespace
}  // namespace egg
