#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/ui/sprite_registry.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

class Scene;
class UiModel;
struct InputState;

// One thing the canvas draws, in canvas reference pixels.
struct UiDrawItem {
  enum class Kind : uint8_t { Shape, Text, Model };
  Kind kind = Kind::Shape;
  vec2 centre{0.f};  // of the shape, or the point the text block is centred on
  vec4 color{1.f};   // with the widget's state applied
  // Shape
  vec2 half{0.f};
  UiShape shape = UiShape::Rect;
  FillMethod fill = FillMethod::Horizontal;
  float fillAmount = 1.f;
  float corner = 0.f;  // radius of a rounded shape's corners
  // Text: laid out at fontSize, then scaled with its object.
  vec2 scale{1.f};
  float fontSize = 0.f;
  uint32_t textBegin = 0, textLength = 0;
  // Model: drawn in 3D over what came before it, in the rect of centre and half.
  const UiModel* model = nullptr;
};

// The canvas of a scene as one frame shows it, in draw order: images in scene order (later ones
// on top, as pointer hits count them), each object's text over its image. What would not show
// (off the canvas, or under an opaque rectangle on top) is left out. Every widget decision
// is made here: what shows, which picture, buttons darker while pressed and faded when not
// interactable. Built again every frame into the same storage, so a steady frame allocates nothing.
class UiDrawList {
public:
  void build(const Scene& scene, const InputState& input, const SpriteRegistry& sprites);
  void clear() {
    items_.clear();
    text_.clear();
    boxes_.clear();
    hidesScene_ = false;
    largestCover_.reset();
  }
  const std::vector<UiDrawItem>& items() const { return items_; }
  // An opaque rectangle over the whole canvas: nothing of the world behind it shows.
  bool hidesScene() const { return hidesScene_; }
  std::string_view textOf(const UiDrawItem& item) const {
    return std::string_view(text_).substr(item.textBegin, item.textLength);
  }

  struct Box {
    vec2 min, max;
    float area() const { return (max.x - min.x) * (max.y - min.y); }
  };
  // The largest box of the canvas that an opaque item paints over whole, in canvas pixels: the
  // world behind it need not be drawn. A rounded item's is the box within its corners.
  const std::optional<Box>& largestCover() const { return largestCover_; }

private:
  void dropUnseen();

  std::vector<UiDrawItem> items_;
  std::vector<Box> boxes_;   // where each item can draw, in step with items_
  std::vector<Box> covers_;  // opaque rectangles met so far, top down
  bool hidesScene_ = false;
  std::optional<Box> largestCover_;
  std::string text_;  // the texts of every text item, one after another
};

}  // namespace egg
