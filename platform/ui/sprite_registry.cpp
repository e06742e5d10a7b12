#include "platform/ui/sprite_registry.hpp"

#include "platform/core/text_compare.hpp"

namespace egg {

SpriteRegistry& SpriteRegistry::instance() {
  static SpriteRegistry registry;
  return registry;
}

SpriteRegistry::SpriteRegistry() {
  add("rect", {UiShape::Rect});
  add("panel", {UiShape::Rounded, 0.12f});
  add("button", {UiShape::Rounded});
  add("circle", {UiShape::Disc});
  add("disc", {UiShape::Disc});
  add("dot", {UiShape::Disc});
  add("ovoid", {UiShape::Ovoid});
  add("play", {UiShape::Play});
  add("pause", {UiShape::Pause});
  add("close", {UiShape::Cross});
  add("cross", {UiShape::Cross});
  add("back", {UiShape::Back});
  add("settings", {UiShape::Gear});
}

void SpriteRegistry::add(std::string_view name, UiSprite sprite) {
  for (Entry& e : entries_)
    if (equalsNoCase(e.name, name)) {
      e.sprite = sprite;
      return;
    }
  entries_.push_back({std::string(name), sprite});
}

const UiSprite& SpriteRegistry::find(std::string_view name) const {
  static const UiSprite kPlain;
  for (const Entry& e : entries_)
    if (equalsNoCase(e.name, name)) return e.sprite;
  return kPlain;
}

bool SpriteRegistry::has(std::string_view name) const {
  for (const Entry& e : entries_)
    if (equalsNoCase(e.name, name)) return true;
  return false;
}

}  // namespace egg
