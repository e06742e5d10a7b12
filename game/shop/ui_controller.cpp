/*
 * Runs the menu's animations through coroutines. The public starters each launch one routine, and
 * most routines are a call to fire, which waits for a controller to be ready and then sets a
 * trigger. The settings sub-menu has two longer routines that take its six buttons through the
 * same steps together and guard themselves with settingsMenuOpened. Apart from these calls,
 * onFrame watches the level manager for a run beginning or ending and puts buttons away or back on
 * that change alone, while the spend-coins button is set afresh every frame.
 */
#include "game/shop/ui_controller.hpp"

#include "game/flow/fade_texture.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/coin_counter.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
// False also for an empty reference or an object with no Animator, so a wait on it goes on until
// both exist.
bool animatorReady(const GameObject* obj) {
  const Animator* a = obj ? obj->getComponent<Animator>() : nullptr;
  return a && a->isInitialized();
}
}  // namespace

void UIController::reflect(Reflector& r) {
  r.field("scorePanelAnim", scorePanelAnim, FieldRule::mustGive());
  r.field("topPanelAnim", topPanelAnim, FieldRule::mustGive());
  r.field("playButtonAnim", playButtonAnim, FieldRule::mustGive());
  r.field("videoAdsButtonAnim", videoAdsButtonAnim, FieldRule::mustGive());
  r.field("shopButtonAnim", shopButtonAnim, FieldRule::mustGive());
  r.field("settingsMenuAnim", settingsMenuAnim, FieldRule::mustGive());
  r.field("exitGamePanelAnim", exitGamePanelAnim, FieldRule::mustGive());
  r.field("settingsEgg", settingsEgg, FieldRule::mustGive());
  r.field("settingsMusic", settingsMusic, FieldRule::mustGive());
  r.field("settingsSfx", settingsSfx, FieldRule::mustGive());
  r.field("settingsInfo", settingsInfo, FieldRule::mustGive());
  r.field("settingsRate", settingsRate, FieldRule::mustGive());
  r.field("settingsHowTo", settingsHowTo, FieldRule::mustGive());
  r.field("spendCoinButton", spendCoinButton, FieldRule::mustGive());
  r.field("settingsMenuOpened", settingsMenuOpened);
  r.field("manager", manager);

  r.method("PanelDown", &UIController::PanelDown);
  r.method("PanelUp", &UIController::PanelUp);
  r.method("GameOverPanelDown", &UIController::GameOverPanelDown);
  r.method("GameOverPanelUp", &UIController::GameOverPanelUp);
  r.method("ExitGamePanelActivate", &UIController::ExitGamePanelActivate);
  r.method("ExitGamePanelDeactivate", &UIController::ExitGamePanelDeactivate);
  r.method("PlayButtonOn", &UIController::PlayButtonOn);
  r.method("PlayButtonOff", &UIController::PlayButtonOff);
  r.method("SettingButtonOpen", &UIController::SettingButtonOpen);
  r.method("SettingButtonClose", &UIController::SettingButtonClose);
  r.method("SettingButtonShow", &UIController::SettingButtonShow);
  r.method("SettingButtonHide", &UIController::SettingButtonHide);
  r.method("AdsButtonOn", &UIController::AdsButtonOn);
  r.method("ShopButtonOn", &UIController::ShopButtonOn);

  r.method("PanelDownAnim", &UIController::PanelDownAnim);
  r.method("PanelUpAnim", &UIController::PanelUpAnim);
  r.method("GameOverPanelDownAnim", &UIController::GameOverPanelDownAnim);
  r.method("GameOverPanelUpAnim", &UIController::GameOverPanelUpAnim);
  r.method("ExitPanelOnAnim", &UIController::ExitPanelOnAnim);
  r.method("ExitPanelOffAnim", &UIController::ExitPanelOffAnim);
  r.method("PlayButtonOnAnim", &UIController::PlayButtonOnAnim);
  r.method("PlayButtonOffAnim", &UIController::PlayButtonOffAnim);
  r.method("SettingsButtonOpenAnim", &UIController::SettingsButtonOpenAnim);
  r.method("SettingsButtonCloseAnim", &UIController::SettingsButtonCloseAnim);
  r.method("SettingsMenuOn", &UIController::SettingsMenuOn);
  r.method("SettingsMenuOff", &UIController::SettingsMenuOff);
  r.method("AdsButtonInflateAnim", &UIController::AdsButtonInflateAnim);
  r.method("ShopButtonInflateAnim", &UIController::ShopButtonInflateAnim);
}

void UIController::onStart() { manager = scene().find<LevelManager>(); }

void UIController::onFrame() {
  // Without a manager, run is false and the buttons stay out.
  const bool run = manager && manager->runUnderway();
  // Acts only on a change, because putRunButtonsAway starts the inflate animations when a run ends
  // and would restart them every frame.
  if (run != runButtonsAway_) putRunButtonsAway(run);
  // A wallet of exactly 1000 shows the button, 999 hides it, and a run hides it whatever the
  // wallet holds.
  if (spendCoinButton) spendCoinButton->setActive(!run && CoinCounter::coinCount >= kCharacterPrice);
}

void UIController::putRunButtonsAway(bool away) {
  runButtonsAway_ = away;
  for (Ref<Animator>* button : {&shopButtonAnim, &videoAdsButtonAnim})
    if (Animator* a = button->get()) a->gameObject().setActive(!away);
  // The circle slides off on its own animation; only its hits go at once.
  if (Animator* a = settingsMenuAnim.get())
    if (auto* img = a->gameObject().getComponent<Image>()) img->raycastTarget = !away;
  if (away) return;
  // The objects were switched back on above, so the routines started here can find their
  // controllers ready; on an inactive button the trigger would stay waiting.
  ShopButtonOn();
  AdsButtonOn();
}

void UIController::PanelDown() { startRoutine(PanelDownAnim()); }
void UIController::PanelUp() { startRoutine(PanelUpAnim()); }
void UIController::GameOverPanelDown() { startRoutine(GameOverPanelDownAnim()); }
void UIController::GameOverPanelUp() { startRoutine(GameOverPanelUpAnim()); }
void UIController::ExitGamePanelActivate() { startRoutine(ExitPanelOnAnim()); }
void UIController::ExitGamePanelDeactivate() { startRoutine(ExitPanelOffAnim()); }
void UIController::PlayButtonOn() { startRoutine(PlayButtonOnAnim()); }
void UIController::PlayButtonOff() { startRoutine(PlayButtonOffAnim()); }
void UIController::SettingButtonOpen() { startRoutine(SettingsButtonOpenAnim()); }
void UIController::SettingButtonClose() { startRoutine(SettingsButtonCloseAnim()); }
void UIController::SettingButtonShow() { startRoutine(SettingsMenuOn()); }
void UIController::SettingButtonHide() { startRoutine(SettingsMenuOff()); }
void UIController::AdsButtonOn() { startRoutine(AdsButtonInflateAnim()); }
void UIController::ShopButtonOn() { startRoutine(ShopButtonInflateAnim()); }

// A controller on an inactive piece is not ready yet; the trigger waits for it rather than
// being lost.
Routine UIController::fire(Ref<Animator>& anim, const char* trigger) {
  // anim is held by reference across the wait, so it must be a member of this component and not a
  // local. The trigger text must last as long, which the literals passed here do.
  co_await until([&anim] {
    const Animator* a = anim.get();
    return a && a->isInitialized();
  });
  // Fetched again after the wait instead of carrying a pointer across it.
  if (Animator* a = anim.get()) a->setTrigger(trigger);
}

// The two panel pairs share trigger names, but the first drives the score panel's controller and
// the second the top panel's.
Routine UIController::PanelDownAnim() { return fire(scorePanelAnim, "Panel_Down"); }
Routine UIController::PanelUpAnim() { return fire(scorePanelAnim, "Panel_Up"); }
Routine UIController::GameOverPanelDownAnim() { return fire(topPanelAnim, "Panel_Down"); }
Routine UIController::GameOverPanelUpAnim() { return fire(topPanelAnim, "Panel_Up"); }
Routine UIController::ExitPanelOnAnim() { return fire(exitGamePanelAnim, "PanelOn"); }
Routine UIController::ExitPanelOffAnim() { return fire(exitGamePanelAnim, "PanelOff"); }
Routine UIController::PlayButtonOffAnim() { return fire(playButtonAnim, "ButtonOff"); }
Routine UIController::SettingsMenuOn() { return fire(settingsMenuAnim, "MenuOn"); }
Routine UIController::SettingsMenuOff() { return fire(settingsMenuAnim, "MenuOff"); }
Routine UIController::AdsButtonInflateAnim() { return fire(videoAdsButtonAnim, "Inflate"); }
Routine UIController::ShopButtonInflateAnim() { return fire(shopButtonAnim, "Inflate"); }

Routine UIController::PlayButtonOnAnim() {
  // The play button is left alone when a game is already playing; this is checked once, before the
  // wait.
  if (manager && manager->gamePlaying) co_return;
  co_await until([this] {
    const Animator* a = playButtonAnim.get();
    return a && a->isInitialized();
  });
  if (Animator* a = playButtonAnim.get()) a->setTrigger("ButtonOn");
}

// Pointers to the members, not copies, so a routine resumed after a wait sees the current
// references.
std::array<ObjectRef*, 6> UIController::subButtons() {
  return {&settingsEgg, &settingsMusic, &settingsSfx, &settingsInfo, &settingsRate, &settingsHowTo};
}

Routine UIController::SettingsButtonOpenAnim() {
  if (settingsMenuOpened) co_return;
  const std::array<ObjectRef*, 6> buttons = subButtons();
  // Switched on first, since a controller on an inactive object would not become ready and the
  // wait below would not end.
  for (ObjectRef* b : buttons)
    if (*b) (*b)->setActive(true);
  co_await seconds(0.25);
  // All six must have an initialized Animator before any trigger is set; one missing holds the
  // opening here.
  for (ObjectRef* b : buttons) co_await until([b] { return animatorReady(b->get()); });
  // All six in one step: any stagger of the fan-out is in their clips.
  for (ObjectRef* b : buttons)
    if (auto* a = *b ? (*b)->getComponent<Animator>() : nullptr) a->setTrigger("ButtonOn");
  // Closing turned the hits off, so they have to be restored here.
  for (ObjectRef* b : buttons)
    if (auto* img = *b ? (*b)->getComponent<Image>() : nullptr) img->raycastTarget = true;
  for (ObjectRef* b : buttons)
    if (auto* fader = *b ? (*b)->getComponent<FadeTexture>() : nullptr) fader->FadeIn();
  // Set last, so closing acts only on a menu whose opening has run through.
  settingsMenuOpened = true;
}

Routine UIController::SettingsButtonCloseAnim() {
  if (!settingsMenuOpened) co_return;
  const std::array<ObjectRef*, 6> buttons = subButtons();
  for (ObjectRef* b : buttons) co_await until([b] { return animatorReady(b->get()); });
  for (ObjectRef* b : buttons)
    if (auto* a = *b ? (*b)->getComponent<Animator>() : nullptr) a->setTrigger("ButtonOff");
  // Hits go at once, so a button on its way out takes no press while the clips play.
  for (ObjectRef* b : buttons)
    if (auto* img = *b ? (*b)->getComponent<Image>() : nullptr) img->raycastTarget = false;
  for (ObjectRef* b : buttons)
    if (auto* fader = *b ? (*b)->getComponent<FadeTexture>() : nullptr) fader->FadeOut();
  // Gives the closing clips and the fade half a second to be seen; deactivating at once would cut
  // them off.
  co_await seconds(0.5);
  for (ObjectRef* b : buttons)
    if (*b) (*b)->setActive(false);
  // Cleared after the buttons are off, so until then a request to open returns at once.
  settingsMenuOpened = false;
}

}  // namespace egg
