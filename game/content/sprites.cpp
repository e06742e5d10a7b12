/*
 * Gives each picture name a shape from the UI's own set. Names may share one: egg and goldenEgg
 * are both an Ovoid, rate and badCoin both a Star, so the shape alone does not tell them apart.
 */
#include "game/content/sprites.hpp"

#include "platform/ui/sprite_registry.hpp"

namespace egg {

void registerGameSprites() {
  auto& s = SpriteRegistry::instance();
  s.add("coin", {UiShape::RingedDisc});
  s.add("egg", {UiShape::Ovoid});
  s.add("goldenEgg", {UiShape::Ovoid});
  s.add("musicOn", {UiShape::Note});
  s.add("musicOff", {UiShape::NoteOff});
  s.add("soundOn", {UiShape::Speaker});
  s.add("soundOff", {UiShape::SpeakerOff});
  s.add("info", {UiShape::Info});
  s.add("rate", {UiShape::Star});
  s.add("badCoin", {UiShape::Star});  // the how-to-play picture of the star a bad coin is
  s.add("howToPlay", {UiShape::Question});
  s.add("shop", {UiShape::Bag});
  s.add("ad", {UiShape::Screen});
}

}  // namespace egg
