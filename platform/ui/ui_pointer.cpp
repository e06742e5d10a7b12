#include "platform/ui/ui_pointer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.hpp"
#include "platform/input/input_state.hpp"
#include "platform/ui/ui_click_sound.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
bool onCanvas(const vec2& p) { return p.x >= 0.f && p.y >= 0.f && p.x <= kCanvasSize.x && p.y <= kCanvasSize.y; }

std::string pixels(float v) { return std::to_string(std::lround(v)); }
}  // namespace

Image* uiHit(const Scene& scene, const vec2& p) {
  if (!onCanvas(p)) return nullptr;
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

Button* uiPress(const Scene& scene, InputState& input, const vec2& p) {
  Image* hit = uiHit(scene, p);
  Button* b = hit ? uiButtonOver(&hit->gameObject()) : nullptr;
  if (b)
    b->Click();
  else
    input.tap.pressedThisFrame = true;
  return b;
}

bool uiPressPoint(const Scene& scene, const std::string& path, vec2* at, std::string* why) {
  if (const GameObject* target = scene.findByPath(path)) return uiPressPoint(scene, *target, at, why);
  if (why) *why = "no object at '" + path + "'";
  return false;
}

bool uiPressPoint(const Scene& scene, const GameObject& target, vec2* at, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = "'" + target.path() + "' " + reason;
    return false;
  };
  if (!target.activeInHierarchy()) return refuse("is not active");
  const UiRect r = uiRect(target);
  if (!(r.size.x > 0.f && r.size.y > 0.f)) return refuse("has no size on screen");
  const vec2 low = glm::max(r.centre - r.size * 0.5f, vec2(0.f));
  const vec2 high = glm::min(r.centre + r.size * 0.5f, kCanvasSize);
  if (low.x > high.x || low.y > high.y)
    return refuse("is off screen (its centre at " + pixels(r.centre.x) + ", " + pixels(r.centre.y) +
                  " lies outside the " + pixels(kCanvasSize.x) + " x " + pixels(kCanvasSize.y) + " canvas)");
  const vec2 p = (low + high) * 0.5f;
  const Image* hit = uiHit(scene, p);
  if (!hit) return refuse("takes no pointer hits");
  if (!hit->gameObject().transform().isChildOf(target.transform()))
    return refuse("is covered by '" + hit->gameObject().path() + "'");
  if (at) *at = p;
  return true;
}

bool uiClickObject(const Scene& scene, const std::string& path, std::string* why) {
  vec2 p;
  if (!uiPressPoint(scene, path, &p, why)) return false;
  if (uiClickAt(scene, p)) return true;
  if (why) *why = "'" + path + "' has no button to press";
  return false;
}

namespace {

// The first showing button with `mark` that the hit test lets a press reach, pressed.
bool pressMarked(const Scene& scene, bool Button::*mark) {
  for (Button* b : scene.findAll<Button>())
    if (b->*mark && b->isActiveAndEnabled() && uiClickObject(scene, b->gameObject().path())) return true;
  return false;
}

}  // namespace

void dispatchUiInput(const Scene& scene, InputState& in) {
  UiInput& ui = in.ui;
  // Before the pointer's presses, which tap too when no button takes them: only a key's tap is
  // here yet. A player with no mouse can press play.
  if (in.tap.pressedThisFrame && pressMarked(scene, &Button::tapKey)) in.tap.pressedThisFrame = false;
  // Each press meets the screen as the presses before it left it.
  for (int i = 0; i < ui.presses; ++i) uiPress(scene, in, ui.pressAt[static_cast<size_t>(i)]);
  ui.presses = 0;
  if (ui.escapePressedThisFrame) pressMarked(scene, &Button::escapeKey);
  // Through the hit test too, so the game is sent away paused exactly when its pause button could be pressed.
  if (ui.sentAwayThisFrame) pressMarked(scene, &Button::pressWhenSentAway);
}

}  // namespace egg
