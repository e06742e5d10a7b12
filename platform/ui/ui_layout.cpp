#include "platform/ui/ui_layout.hpp"

#include "platform/core/game_object.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
struct Placed {
  UiRect rect;
  vec2 scale;  // product of the local scales from the root down, this object included
};

Placed place(const GameObject& obj) {
  const Transform* parent = obj.transform().parent();
  Placed p = parent ? place(parent->gameObject()) : Placed{{kCanvasSize * 0.5f, kCanvasSize}, vec2(1.f)};
  const vec2 own = vec2(obj.transform().localScale());
  const RectTransform* rt = obj.getComponent<RectTransform>();
  if (!rt) return {{p.rect.centre, p.rect.size * own}, p.scale * own};
  // Anchors are fractions of the parent's rect; offsets and sizes shrink with the parents' scale.
  const vec2 anchorPoint = p.rect.centre + (rt->anchor - vec2(0.5f)) * p.rect.size;
  return {{anchorPoint + rt->anchoredPosition * p.scale, rt->size * p.scale * own}, p.scale * own};
}
}  // namespace

UiRect uiRect(const GameObject& obj) { return place(obj).rect; }

}  // namespace egg
