#include "platform/ui/ui_pointer.hpp"

#include "platform/app/engine.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

Image* uiHit(Engine& engine, const vec2& p) {
  Image* top = nullptr;
  for (auto& o : engine.scene.objects()) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    Image* img = o->getComponent<Image>();
    if (!img || !img->enabled() || !img->raycastTarget) continue;
    if (uiRect(*o).contains(p)) top = img;
  }
  return top;
}

bool uiClickAt(Engine& engine, const vec2& p) {
  Image* hit = uiHit(engine, p);
  if (!hit) return false;
  for (GameObject* g = &hit->gameObject(); g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    if (Button* b = g->getComponent<Button>(); b && b->isActiveAndEnabled()) {
      b->Click();
      return true;
    }
  }
  return false;
}

bool uiClickObject(Engine& engine, const std::string& path, std::string* why) {
  GameObject* target = engine.scene.findByPath(path);
  if (!target) {
    if (why) *why = "no object at '" + path + "'";
    return false;
  }
  if (!target->activeInHierarchy()) {
    if (why) *why = "'" + path + "' is not active";
    return false;
  }
  Image* hit = uiHit(engine, uiRect(*target).centre);
  if (!hit || !(hit->gameObject().transform().isChildOf(target->transform()))) {
    if (why) *why = hit ? "'" + path + "' is covered by '" + hit->gameObject().path() + "'" : "'" + path + "' takes no pointer hits";
    return false;
  }
  return uiClickAt(engine, uiRect(*target).centre);
}

void dispatchUiInput(Engine& engine) {
  const UiInput& ui = engine.input.ui;
  if (ui.clickedThisFrame) uiClickAt(engine, ui.clickAt);
  if (ui.escapePressedThisFrame)
    for (Button* b : engine.scene.findAll<Button>())
      if (b->escapeKey && b->isActiveAndEnabled() && uiClickObject(engine, b->gameObject().path())) break;
}

}  // namespace egg
