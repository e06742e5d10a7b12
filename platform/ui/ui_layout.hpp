#pragma once
#include "platform/core/math.hpp"

namespace egg {

class GameObject;

// Where a UI object sits on the canvas, in reference pixels with (0, 0) at the bottom left and
// (1080, 1920) at the top right. Drawing and pointer hits both use this, so what is seen is
// what is hit.
struct UiRect {
  vec2 centre{0.f};
  vec2 size{0.f};
  // A rect shrunk to nothing (a button scaled away) holds no point.
  bool contains(const vec2& p) const {
    return size.x > 0.f && size.y > 0.f && p.x >= centre.x - size.x * 0.5f && p.x <= centre.x + size.x * 0.5f &&
           p.y >= centre.y - size.y * 0.5f && p.y <= centre.y + size.y * 0.5f;
  }
};

inline constexpr vec2 kCanvasSize{1080.f, 1920.f};

// The rect of an object: its parent's rect (the whole canvas for a root), the RectTransform's
// anchor and anchored position, its size, scaled by the object's local scale (x, y) and those of
// its parents. An object without a RectTransform fills its parent.
UiRect uiRect(const GameObject& obj);

// An object's rect with the product of the local scales from the root down (its own included),
// which is what its children are placed in: many siblings are placed in their parent's once.
struct UiPlacement {
  UiRect rect;
  vec2 scale{1.f};
};
UiPlacement uiPlacement(const GameObject& obj);
// The placement of obj within its parent's placement p; uiPlacement walks this from the root.
UiPlacement placeIn(const UiPlacement& p, const GameObject& obj);

}  // namespace egg
