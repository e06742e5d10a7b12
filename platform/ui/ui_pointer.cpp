#include "platform/ui/ui_pointer.hpp"

#include "platform/app/engine.hpp"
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

Image* uiHit(Engine& engine, const vec2& p) { return uiHit(engine.scene, p); }

Button* uiButtonOver(GameObject* g) {
  for (; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    if (Button* b = g->getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

bool uiClickAt(Engine& engine, const vec2& p) {
  Image* hit = uiHit(engine, p);
  if (!hit) return false;
  Button* b = uiButtonOver(&hit->gameObject());
  if (!b) return false;
  b->Click();
  return true;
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
  const InputState& in = engine.input;
  if (in.pointerPressedThisFrame) uiClickAt(engine, {in.pointerX, in.pointerY});
  if (in.escapePressedThisFrame)
    for (Button* b : engine.scene.findAll<Button>())
      if (b->escapeKey && b->isActiveAndEnabled() && uiClickObject(engine, b->gameObject().path())) break;
}

}  // namespace egg
