#include "platform/ui/ui_draw_list.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/text_compare.hpp"
#include "platform/input/input_state.hpp"
#include "platform/ui/text_catalogue.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_model.hpp"
#include "platform/ui/ui_pointer.hpp"

namespace egg {

namespace {

FillMethod fillMethodOf(std::string_view m) {
  if (equalsNoCase(m, "vertical")) return FillMethod::Vertical;
  if (equalsNoCase(m, "radial") || equalsNoCase(m, "radial360")) return FillMethod::Radial;
  return FillMethod::Horizontal;
}

vec2 scaleOf(const GameObject& obj) {
  vec2 s(1.f);
  for (const Transform* t = &obj.transform(); t; t = t->parent()) s *= vec2(t->localScale());
  return s;
}

// Where a text's glyphs can reach: no glyph is wider than its font size or a line taller than
// twice it, whatever its rect says.
UiDrawList::Box textBox(const UiDrawItem& item, vec2 rectHalf, std::string_view shown) {
  size_t lines = 1, longest = 0, run = 0;
  for (char c : shown) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // one per character, not per byte
      longest = std::max(longest, ++run);
    }
  }
  const vec2 reach = vec2(static_cast<float>(longest) * 0.5f, static_cast<float>(lines)) * item.fontSize * 2.f;
  const vec2 half = glm::max(rectHalf, reach * glm::abs(item.scale) * 0.5f);
  return {item.centre - half, item.centre + half};
}

}  // namespace

void UiDrawList::build(const Scene& scene, const InputState& input, const SpriteRegistry& sprites) {
  clear();
  const TextCatalogue* words = scene.services().find<TextCatalogue>();
  // The button under a held pointer shows pressed, found by the same hit test a click uses.
  const Button* pressed = nullptr;
  if (input.ui.down)
    if (Image* hit = uiHit(scene, input.ui.position)) pressed = uiButtonOver(&hit->gameObject());

  for (const auto& o : scene.objects()) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    const Image* img = o->getComponent<Image>();
    const Text* text = o->getComponent<Text>();
    const bool showsImage = img && img->enabled();
    const bool showsText = text && text->enabled();
    const UiModel* model = o->getComponent<UiModel>();
    const bool showsModel = model && model->enabled();
    if (!showsImage && !showsText && !showsModel) continue;
    const UiRect rect = uiRect(*o);
    const vec2 half = rect.size * 0.5f;
    if (showsImage && half.x > 0 && half.y > 0) {
      vec4 c = img->color;
      if (const Button* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) {
        if (!b->interactable)
          c *= vec4(0.7f, 0.7f, 0.7f, 0.5f);
        else if (b == pressed)
          c *= vec4(0.75f, 0.75f, 0.75f, 1.f);
      }
      if (c.a > 0.f) {
        const UiSprite& sprite = sprites.find(img->sprite);
        UiDrawItem& item = items_.emplace_back();
        item.centre = rect.centre;
        item.color = c;
        item.half = half;
        item.shape = sprite.shape;
        item.fill = fillMethodOf(img->fillMethod);
        item.fillAmount = img->fillAmount;
        item.corner = std::min(half.x, half.y) * sprite.cornerFraction;
        boxes_.push_back({rect.centre - half, rect.centre + half});
      }
    }
    if (showsModel && half.x > 0 && half.y > 0) {
      UiDrawItem& item = items_.emplace_back();
      item.kind = UiDrawItem::Kind::Model;
      item.centre = rect.centre;
      item.half = half;
      item.model = model;
      boxes_.push_back({rect.centre - half, rect.centre + half});
    }
    if (showsText && !text->text.empty() && text->color.a > 0.f) {
      UiDrawItem& item = items_.emplace_back();
      item.kind = UiDrawItem::Kind::Text;
      item.centre = rect.centre;
      item.color = text->color;
      // Scaled with its object after layout, as an animated "inflate" expects.
      item.scale = scaleOf(*o);
      item.fontSize = text->fontSize;
      const std::string_view shown = text->translated(words);
      item.textBegin = static_cast<uint32_t>(text_.size());
      item.textLength = static_cast<uint32_t>(shown.size());
      text_ += shown;
      boxes_.push_back(textBox(item, half, shown));
    }
  }
  dropUnseen();
}

namespace {

// What an opaque item paints over whole, if anything. A rounded box's edge is smoothed over about
// a screen pixel: its cover keeps clear of that by the box inscribed in its corner arcs, less
// a margin of two pixels of the smallest view the canvas is drawn at.
std::optional<UiDrawList::Box> opaqueBox(const UiDrawItem& item, const UiDrawList::Box& box) {
  // Eight bits a channel store an alpha this close to one as one: a fade that comes to rest
  // just short of it paints over whole all the same.
  constexpr float kOpaque = 1.f - 0.5f / 255.f;
  if (item.kind != UiDrawItem::Kind::Shape || item.color.a < kOpaque || item.fillAmount < 1.f) return std::nullopt;
  if (item.shape == UiShape::Rect) return box;
  if (item.shape != UiShape::Rounded) return std::nullopt;
  constexpr float kEdgeMargin = 4.f;
  const float corner = std::min({item.corner, item.half.x, item.half.y});
  const float inset = corner * (1.f - 0.70710678f) + kEdgeMargin;
  const UiDrawList::Box inner{box.min + inset, box.max - inset};
  if (inner.min.x >= inner.max.x || inner.min.y >= inner.max.y) return std::nullopt;
  return inner;
}

}  // namespace

// From the top down: what lies off the canvas, or wholly under an opaque rectangle drawn later,
// shows nothing and costs the whole shader for each of its pixels.
void UiDrawList::dropUnseen() {
  covers_.clear();
  hidesScene_ = false;
  largestCover_.reset();
  size_t kept = items_.size();
  for (size_t i = items_.size(); i-- > 0;) {
    const UiDrawItem& item = items_[i];
    const Box& b = boxes_[i];
    const bool off = b.max.x <= 0.f || b.max.y <= 0.f || b.min.x >= kCanvasSize.x || b.min.y >= kCanvasSize.y;
    const bool covered = std::any_of(covers_.begin(), covers_.end(), [&](const Box& c) {
      return c.min.x <= b.min.x && c.min.y <= b.min.y && c.max.x >= b.max.x && c.max.y >= b.max.y;
    });
    if (off || covered) continue;
    if (const std::optional<Box> cover = opaqueBox(item, b)) {
      covers_.push_back(*cover);
      hidesScene_ = hidesScene_ || (cover->min.x <= 0.f && cover->min.y <= 0.f && cover->max.x >= kCanvasSize.x &&
                                    cover->max.y >= kCanvasSize.y);
      if (!largestCover_ || cover->area() > largestCover_->area()) largestCover_ = cover;
    }
    items_[--kept] = item;
  }
  items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(kept));
}

}  // namespace egg
