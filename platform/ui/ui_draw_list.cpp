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
      }
    }
    if (showsModel && half.x > 0 && half.y > 0) {
      UiDrawItem& item = items_.emplace_back();
      item.kind = UiDrawItem::Kind::Model;
      item.centre = rect.centre;
      item.half = half;
      item.model = model;
    }
    if (showsText && !text->text.empty() && text->color.a > 0.f) {
      UiDrawItem& item = items_.emplace_back();
      item.kind = UiDrawItem::Kind::Text;
      item.centre = rect.centre;
      item.color = text->color;
      // Scaled with its object after layout, as an animated "inflate" expects.
      item.scale = scaleOf(*o);
      item.fontSize = text->fontSize;
      const std::string_view shown = words ? words->translate(text->text) : std::string_view(text->text);
      item.textBegin = static_cast<uint32_t>(text_.size());
      item.textLength = static_cast<uint32_t>(shown.size());
      text_ += shown;
    }
  }
}

}  // namespace egg
