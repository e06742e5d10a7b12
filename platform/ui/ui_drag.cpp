#include "platform/ui/ui_drag.hpp"

#include <glm/geometric.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/input/input_state.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void DragHandler::reflect(Reflector& r) {
  r.field("content", content);
  r.field("horizontal", horizontal);
  r.field("vertical", vertical);
  r.field("dragThreshold", dragThreshold);
  r.field("onBeginDrag", onBeginDrag);
  r.field("onEndDrag", onEndDrag);
}

RectTransform* DragHandler::target() const {
  if (RectTransform* c = content.get()) return c;
  return getComponent<RectTransform>();
}

bool DragHandler::ownsPointAt(const vec2& p) const {
  Image* hit = uiHit(scene(), p);
  return hit && hit->gameObject().transform().isChildOf(transform());
}

void DragHandler::onEnable() {
  // A pointer already held when the handler appears was pressed on something else.
  wasDown_ = service<InputState>().ui.down;
  pressed_ = dragging_ = false;
}

void DragHandler::onDisable() {
  if (dragging_) endDrag();
  pressed_ = false;
}

void DragHandler::onFrame() {
  const UiInput& ui = service<InputState>().ui;
  const vec2 p = ui.position;
  const bool down = ui.down;
  if (down && !wasDown_ && ownsPointAt(p)) {
    pressed_ = true;
    pressAt_ = last_ = p;
  }
  wasDown_ = down;
  if (!pressed_) return;
  if (!dragging_) {
    vec2 travel = p - pressAt_;
    if (!horizontal) travel.x = 0;
    if (!vertical) travel.y = 0;
    if (glm::length(travel) >= dragThreshold) {
      dragging_ = true;
      invokeEvent(onBeginDrag);
      // The content follows from the press on, so nothing of the threshold's travel is lost.
      last_ = pressAt_;
    }
  }
  // The release frame still carries the pointer to where it was let go.
  if (dragging_) follow(p);
  if (!down) {
    pressed_ = false;
    if (dragging_) endDrag();
  }
}

void DragHandler::follow(const vec2& p) {
  RectTransform* rt = target();
  if (!rt || !isActiveAndEnabled()) return;
  // Anchored units grow with the parents' scale: divide it out so the content keeps under the
  // pointer.
  vec2 scale{1.f};
  for (const Transform* t = rt->transform().parent(); t; t = t->parent()) scale *= vec2(t->localScale());
  vec2 delta = p - last_;
  last_ = p;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  if (scale.x != 0) rt->anchoredPosition.x += delta.x / scale.x;
  if (scale.y != 0) rt->anchoredPosition.y += delta.y / scale.y;
}

void DragHandler::endDrag() {
  dragging_ = false;
  invokeEvent(onEndDrag);
}

}  // namespace egg
