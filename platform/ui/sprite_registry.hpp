#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

// The procedural shapes the canvas can draw a picture as: the widgets' plain shapes, then the icons.
enum class UiShape : uint8_t {
  Rect,
  Rounded,
  Disc,
  RingedDisc,
  Play,
  Pause,
  Cross,
  Ovoid,
  Note,
  NoteOff,
  Speaker,
  SpeakerOff,
  Info,
  Star,
  Question,
  Bag,
  Screen,
  Back,
  Gear
};

// How an image's sprite is drawn: a shape stretched over its rect; a rounded shape's corner
// radius is this fraction of the rect's shorter half side.
struct UiSprite {
  UiShape shape = UiShape::Rect;
  float cornerFraction = 0.4f;
};

// Sprite names (matched ignoring case) to their pictures. It starts with the engine's generic
// widget shapes; a game adds its own pictures at start. A name nobody added draws a plain rect.
class SpriteRegistry {
public:
  static SpriteRegistry& instance();

  SpriteRegistry();
  // A name given again replaces its picture, so registering twice is harmless.
  void add(std::string_view name, UiSprite sprite);
  const UiSprite& find(std::string_view name) const;
  bool has(std::string_view name) const;

private:
  struct Entry {
    std::string name;
    UiSprite sprite;
  };
  std::vector<Entry> entries_;
};

}  // namespace egg
