#include "game/content/sprites.hpp"

#include "platform/ui/sprite_registry.hpp"

namespace egg {

void registerGameSprites() {
  auto& s = SpriteRegistry::instance();
  s.add("coin", {UiShape::RingedDisc});
  s.add("egg", {UiShape::Ovoid});
  s.add("goldenEgg", {UiShape::Ovoid});
}

}  // namespace egg
