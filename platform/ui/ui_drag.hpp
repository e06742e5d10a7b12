#pragma once
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace egg {

class RectTransform;

// Lets the pointer drag a UI rectangle. A press belongs to the handler when the topmost image
// under it (the same hit test a click uses) is on the handler's object or below it, so the
// buttons of a carousel pass their drags on to it. The drag begins once the pointer has travelled
// dragThreshold reference pixels; from then on the content follows the pointer on the allowed
// axes, one to one on screen, until the pointer is let go.
//
// The handler follows the UI's pointer as the input phase left it (held or not, and where), in
// its frame hook, so the window and the headless runner drive it alike.
class DragHandler final : public Component {
public:
  Ref<RectTransform> content;  // what moves; empty: this object's own rect
  bool horizontal = true;
  bool vertical = false;
  float dragThreshold = 12.f;  // reference pixels before a press becomes a drag
  EventList onBeginDrag;
  EventList onEndDrag;

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;
  void onFrame() override;

  bool pressed() const { return pressed_; }
  bool dragging() const { return dragging_; }

private:
  RectTransform* target() const;
  bool ownsPointAt(const vec2& p) const;
  void follow(const vec2& p);
  void endDrag();

  bool wasDown_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  vec2 pressAt_{0.f};
  vec2 last_{0.f};
};

}  // namespace egg
