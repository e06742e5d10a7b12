#pragma once
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

class CoinCounter;
class ScrollRectSnap;

// The character roster: which of the thirteen characters are owned (the first from the start,
// the others bought for 1000 coins each, for good) and which one is selected, all kept in the
// preference store. In the shop it shows owned characters untinted and locked ones black behind
// their unlock panels, and lets only the character at the carousel's centre play its animation.
class CharacterSelection final : public Component {
public:
  static constexpr int kCharacters = 13;
  static constexpr int kPrice = 1000;

  static int characterSelected;  // 1 to 13; 0 until something is stored
  static int hasChar01, hasChar02, hasChar03, hasChar04, hasChar05, hasChar06, hasChar07;
  static int hasChar08, hasChar09, hasChar10, hasChar11, hasChar12, hasChar13;

  std::vector<ObjectRef> unlockPanels;  // entry 0 belongs to character 02, entry 11 to 13
  bool ownCharacter01 = false, ownCharacter02 = false, ownCharacter03 = false, ownCharacter04 = false;
  bool ownCharacter05 = false, ownCharacter06 = false, ownCharacter07 = false, ownCharacter08 = false;
  bool ownCharacter09 = false, ownCharacter10 = false, ownCharacter11 = false, ownCharacter12 = false;
  bool ownCharacter13 = false;
  Ref<CoinCounter> coins;
  Ref<ScrollRectSnap> scrollMenu;
  ObjectRef menuCharacter01, menuCharacter02, menuCharacter03, menuCharacter04, menuCharacter05;
  ObjectRef menuCharacter06, menuCharacter07, menuCharacter08, menuCharacter09, menuCharacter10;
  ObjectRef menuCharacter11, menuCharacter12, menuCharacter13;
  ObjectRef crazyCharacterHat;
  ObjectRef alienCharacterAntenna;
  ObjectRef devilCharacterHorns;
  ObjectRef robotCharacterAntenna;
  ObjectRef mariachiCharacterHat;
  ObjectRef swagCharacterHat;
  ObjectRef clownAccessories;
  ObjectRef swimCharacterFloater;
  Ref<AudioSource> celebrationAudioSource;
  ClipRef celebrationSfx;
  TemplateRef celebrationFx;
  ObjectRef celebrationFxPoint;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void UnlockCharacter02();
  void UnlockCharacter03();
  void UnlockCharacter04();
  void UnlockCharacter05();
  void UnlockCharacter06();
  void UnlockCharacter07();
  void UnlockCharacter08();
  void UnlockCharacter09();
  void UnlockCharacter10();
  void UnlockCharacter11();
  void UnlockCharacter12();
  void UnlockCharacter13();
  void SelectCharacter01();
  void SelectCharacter02();
  void SelectCharacter03();
  void SelectCharacter04();
  void SelectCharacter05();
  void SelectCharacter06();
  void SelectCharacter07();
  void SelectCharacter08();
  void SelectCharacter09();
  void SelectCharacter10();
  void SelectCharacter11();
  void SelectCharacter12();
  void SelectCharacter13();
  void CharacterUnlockCelebration();

  // The numbered families by number, 1 to 13, for the buttons and the frame hook.
  static int& hasChar(int n);
  bool& ownCharacter(int n);
  ObjectRef& menuCharacter(int n);
  // The accessory tinted with character n in the menu, or null for those without one.
  ObjectRef* accessoryOf(int n);
  void UnlockCharacter(int n);
  void SelectCharacter(int n);
};

}  // namespace egg
