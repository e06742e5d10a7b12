#pragma once
#include <array>

#include "platform/core/component.hpp"

namespace egg {

class Animator;
class LevelManager;

// Plays the show and hide animations of the menu's fixed pieces by firing triggers on their
// animation controllers, opens and closes the settings sub-menu, and shows the spend-coins
// button while the wallet can pay for a character. While a run is under way the buttons that
// open a panel are put away (the shop, ad and spend-coins buttons hidden, the settings circle
// taking no hits): a panel over a running run would hide the egg's death and the continue timer.
class UIController final : public Component {
public:
  Ref<Animator> scorePanelAnim;
  Ref<Animator> topPanelAnim;
  Ref<Animator> playButtonAnim;
  Ref<Animator> videoAdsButtonAnim;
  Ref<Animator> shopButtonAnim;
  Ref<Animator> settingsMenuAnim;
  Ref<Animator> exitGamePanelAnim;
  ObjectRef settingsEgg;
  ObjectRef settingsMusic;
  ObjectRef settingsSfx;
  ObjectRef settingsInfo;
  ObjectRef settingsRate;
  ObjectRef settingsHowTo;
  ObjectRef spendCoinButton;
  bool settingsMenuOpened = false;
  Ref<LevelManager> manager;

  static constexpr int kCharacterPrice = 1000;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void PanelDown();
  void PanelUp();
  void GameOverPanelDown();
  void GameOverPanelUp();
  void ExitGamePanelActivate();
  void ExitGamePanelDeactivate();
  void PlayButtonOn();
  void PlayButtonOff();
  void SettingButtonOpen();
  void SettingButtonClose();
  void SettingButtonShow();
  void SettingButtonHide();
  void AdsButtonOn();
  void ShopButtonOn();

  Routine PanelDownAnim();
  Routine PanelUpAnim();
  Routine GameOverPanelDownAnim();
  Routine GameOverPanelUpAnim();
  Routine ExitPanelOnAnim();
  Routine ExitPanelOffAnim();
  Routine PlayButtonOnAnim();
  Routine PlayButtonOffAnim();
  Routine SettingsButtonOpenAnim();
  Routine SettingsButtonCloseAnim();
  Routine SettingsMenuOn();
  Routine SettingsMenuOff();
  Routine AdsButtonInflateAnim();
  Routine ShopButtonInflateAnim();

private:
  void putRunButtonsAway(bool away);
  bool runButtonsAway_ = false;
  // The sub-buttons in the order every step handles them.
  std::array<ObjectRef*, 6> subButtons();
  Routine fire(Ref<Animator>& anim, const char* trigger);
};

}  // namespace egg
