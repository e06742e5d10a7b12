// Sprite names to pictures: the engine's generic shapes, names matched without case, the game's
// pictures added at start.
#include <gtest/gtest.h>

#include "game/game_components.hpp"
#include "platform/ui/sprite_registry.hpp"

namespace egg {
namespace {

// Checks the lookup from a name to a shape and a corner fraction. The first two tests build
// registries of their own, so what they see does not depend on the third, which fills the shared
// instance through registerGameComponents. There, a name such as coin stops falling back to a
// plain rectangle.
TEST(SpriteRegistry, NamesFindTheirShapesAndUnknownOnesARect) {
  struct Case {
    const char* name;
    UiShape shape;
    float corner;
  };
  const SpriteRegistry sprites;
  for (const Case& c :
       {Case{"panel", UiShape::Rounded, 0.12f}, Case{"Button", UiShape::Rounded, 0.4f},
        Case{"DOT", UiShape::Disc, 0.4f}, Case{"close", UiShape::Cross, 0.4f},
        Case{"somethingElse", UiShape::Rect, 0.4f}, Case{"", UiShape::Rect, 0.4f}, Case{"coin", UiShape::Rect, 0.4f}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sprites.find(c.name).shape, c.shape);
    EXPECT_FLOAT_EQ(sprites.find(c.name).cornerFraction, c.corner);
  }
}

TEST(SpriteRegistry, AddingANameAgainReplacesItsPicture) {
  SpriteRegistry sprites;
  sprites.add("flag", {UiShape::Play, 0.2f});
  // The key differs from the first one in case alone, so the later shape and fraction win for flag
  // and Flag alike.
  sprites.add("FLAG", {UiShape::Pause, 0.3f});
  EXPECT_EQ(sprites.find("flag").shape, UiShape::Pause);
  EXPECT_FLOAT_EQ(sprites.find("Flag").cornerFraction, 0.3f);
}

TEST(SpriteRegistry, TheGameAddsItsPicturesWithItsClasses) {
  registerGameComponents();
  const SpriteRegistry& sprites = SpriteRegistry::instance();
  EXPECT_EQ(sprites.find("coin").shape, UiShape::RingedDisc);
  EXPECT_EQ(sprites.find("egg").shape, UiShape::Ovoid);
  EXPECT_EQ(sprites.find("goldenEgg").shape, UiShape::Ovoid);
  EXPECT_EQ(sprites.find("circle").shape, UiShape::Disc) << "the engine's own stay";
}

}  // namespace
}  // namespace egg
