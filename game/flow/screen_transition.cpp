/*
 * Wipes a full-screen picture on and off through its fill and switches the panel behind it. The
 * routines activate objects and raise fadeIn or fadeOut, then onFrame moves the first picture's
 * fill and lowers the flag when the wipe reaches its end. The plain methods at the bottom start
 * those routines for callers that do not wait on a Routine themselves.
 */
#include "game/flow/screen_transition.hpp"

#include <algorithm>

#include "game/flow/fade_texture.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void ScreenTransition::reflect(Reflector& r) {
  r.field("panel", panel, FieldRule::atLeast(1));
  r.field("fillSpeed", fillSpeed);
  r.field("fadeIn", fadeIn);
  r.field("fadeOut", fadeOut);
  r.field("backPanel", backPanel, FieldRule::mustGive());
  r.method("TransitionsShuffle", &ScreenTransition::TransitionsShuffle);
  r.method("FadeInTexture", &ScreenTransition::FadeInTexture);
  r.method("FadeOutTexture", &ScreenTransition::FadeOutTexture);
  r.method("BackPanelOn", &ScreenTransition::BackPanelOn);
  r.method("BackPanelOff", &ScreenTransition::BackPanelOff);
  r.method("GoFade", &ScreenTransition::GoFade);
  r.method("BackFade", &ScreenTransition::BackFade);
  r.method("FadeinBlack", &ScreenTransition::FadeinBlack);
  r.method("FadeOutBlack", &ScreenTransition::FadeOutBlack);
}

void ScreenTransition::onStart() {
  // A picture without an image would leave a flow covering nothing; say which one.
  for (const ObjectRef& p : panel)
    if (p && !p->getComponent<Image>()) logLine("Error: No image on " + p->name());
}

// Null when the list is empty, its first entry is unset or that object has no Image, so callers
// must test the result.
Image* ScreenTransition::picture() const {
  if (panel.empty() || !panel.front()) return nullptr;
  return panel.front()->getComponent<Image>();
}

void ScreenTransition::onFrame() {
  Image* first = picture();
  if (!first) return;
  // At the default fillSpeed of 50 the fill moves by 5 a second, so a whole wipe takes about 0.2
  // seconds.
  const float step = fillSpeed * 0.1f * time().smoothDelta;
  if (fadeIn && first->fillAmount < 1.f) first->fillAmount = std::clamp(first->fillAmount + step, 0.f, 1.f);
  if (fadeOut && first->fillAmount > 0.f) first->fillAmount = std::clamp(first->fillAmount - step, 0.f, 1.f);
  // Comparing floats exactly works here because the clamp yields exactly 0 or 1 once a step
  // overshoots.
  if (first->fillAmount == 1.f) fadeIn = false;
  if (first->fillAmount == 0.f) fadeOut = false;
}

// Only the front entry is displayed, so this chooses the picture for the next wipe. Called during
// a wipe, it could hand the remaining fill to another picture.
void ScreenTransition::TransitionsShuffle() {
  // The same swap shuffle as the tower's: every index in turn swaps with any index, itself included.
  const int n = static_cast<int>(panel.size());
  for (int i = 0; i < n; ++i) {
    const int j = engine().random.range(0, n);
    std::swap(panel[i], panel[j]);
  }
}

Routine ScreenTransition::FadeInTexture() {
  if (Image* first = picture()) first->gameObject().setActive(true);
  co_await seconds(0.25);
  fadeIn = true;
}

Routine ScreenTransition::FadeOutTexture() {
  fadeOut = true;
  // A second per whole fill left: the wipe is over by then at any fill speed of 10 or more.
  const Image* first = picture();
  // Read before waiting, while the fill is still untouched: 1 waits a second, 0.4 waits 0.4
  // seconds.
  const double left = first ? first->fillAmount : 0.0;
  co_await seconds(left);
  // Fetched afresh, since the list or the object may have changed during the wait.
  if (Image* p = picture()) p->gameObject().setActive(false);
}

Routine ScreenTransition::BackPanelOn() {
  if (Image* back = backPanel.get()) back->gameObject().setActive(true);
  co_await seconds(0.1);
  if (Image* back = backPanel.get())
    if (auto* fader = back->getComponent<FadeTexture>()) fader->FadeIn();
}

Routine ScreenTransition::BackPanelOff() {
  if (Image* back = backPanel.get())
    if (auto* fader = back->getComponent<FadeTexture>()) fader->FadeOut();
  // The panel has to stay active while its fader works, so it is switched off only after two
  // seconds.
  co_await seconds(2.0);
  if (Image* back = backPanel.get()) back->gameObject().setActive(false);
}

void ScreenTransition::GoFade() { startRoutine(FadeInTexture()); }
void ScreenTransition::BackFade() { startRoutine(FadeOutTexture()); }
void ScreenTransition::FadeinBlack() { startRoutine(BackPanelOn()); }
void ScreenTransition::FadeOutBlack() { startRoutine(BackPanelOff()); }

}  // namespace egg
