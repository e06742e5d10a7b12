/*
 * Places a UI object by recursing up to its root, then applying each level's anchor, offset and
 * scale on the way back down.
 */
#include "platform/ui/ui_layout.hpp"

#include "platform/core/game_object.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

UiPlacement placeIn(const UiPlacement& p, const GameObject& obj) {
  const vec2 own = vec2(obj.transform().localScale());
  const RectTransform* rt = obj.getComponent<RectTransform>();
  if (!rt) return {{p.rect.centre, p.rect.size * own}, p.scale * own};
  // Anchors are fractions of the parent's rect; offsets and sizes shrink with the parents' scale.
  const vec2 anchorPoint = p.rect.centre + (rt->anchor - vec2(0.5f)) * p.rect.size;
  // With p.scale 0.5 and own 2, an anchored x of 100 moves the centre by 50 and a width of 100
  // stays 100: own scale never shifts the position.
  return {{anchorPoint + rt->anchoredPosition * p.scale, rt->size * p.scale * own}, p.scale * own};
}

UiPlacement uiPlacement(const GameObject& obj) {
  const Transform* parent = obj.transform().parent();
  return placeIn(parent ? uiPlacement(parent->gameObject()) : UiPlacement{{kCanvasSize * 0.5f, kCanvasSize}, vec2(1.f)},
                 obj);
}

UiRect uiRect(const GameObject& obj) { return uiPlacement(obj).rect; }

}  // namespace egg
