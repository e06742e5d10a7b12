#include "platform/ui/ui_pointer.hpp"

#include "platform/core/scene.hpp"
#include "platform/input/input_state.hpp"
#include "platform/ui/ui_click_sound.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

Image* uiHit(const Scene& scene, const vec2& p) {
  Image* top = nullptr;
  for (auto& o : scene.objects()) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    Image* img = o->getComponent<Image>();
    if (!img || !img->enabled() || !img->raycastTarget) continue;
    if (uiRect(*o).contains(p)) top = img;
  }
  return top;
}

Button* uiButtonOver(GameObject* g) {
  for (; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    if (Button* b = g->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

bool uiClickAt(const Scene& scene, const vec2& p) {
  Image* hit = uiHit(scene, p);
  if (!hit) return false;
  Button* b = uiButtonOver(&hit->gameObject());
  if (!b) return false;
  const bool takes = b->interactable;  // a greyed-out button stays silent
  b->Click();
  if (takes)
    for (UiClickSound* sound : scene.findAll<UiClickSound>()) sound->buttonPressed();
  return true;
}

bool uiClickObject(const Scene& scene, const std::string& path, std::string* why) {
  GameObject* target = scene.findByPath(path);
  if (!target) {
    if (why) *why = "no object at '" + path + "'";
    return false;
  }
  if (!target->activeInHierarchy()) {
    if (why) *why = "'" + path + "' is not active";
    return false;
  }
  Image* hit = uiHit(scene, uiRect(*target).centre);
  if (!hit || !(hit->gameObject().transform().isChildOf(target->transform()))) {
    if (why)
      *why = hit ? "'" + path + "' is covered by '" + hit->gameObject().path() + "'"
                 : "'" + path + "' takes no pointer hits";
    return false;
  }
  return uiClickAt(scene, uiRect(*target).centre);
}

void dispatchUiInput(const Scene& scene, const InputState& in) {
  const UiInput& ui = in.ui;
  if (ui.clickedThisFrame) uiClickAt(scene, ui.clickAt);
  if (ui.escapePressedThisFrame)
    for (Button* b : scene.findAll<Button>())
      if (b->escapeKey && b->isActiveAndEnabled() && uiClickObject(scene, b->gameObject().path())) break;
  // Through the hit test too, so the game is sent away paused exactly when its pause button could be pressed.
  if (ui.sentAwayThisFrame)
    for (Button* b : scene.findAll<Button>())
      if (b->pressWhenSentAway && b->isActiveAndEnabled() && uiClickObject(scene, b->gameObject().path())) break;
}

}  // namespace egg
