/*
 * Loads character ownership and the selected number from the preference store into static fields,
 * then redraws the shop from them each frame. Unlocking and selecting change the static fields and
 * the store together, and onFrame picks the change up, so neither touches panels or tints itself.
 * The numbered fields are reached through hasChar, ownCharacter and menuCharacter, which turn a
 * number from 1 to 13 into a reference. onStart has to run first, since it loads the flags and
 * finds the coin counter and the carousel.
 */
#include "game/shop/character_selection.hpp"

#include <algorithm>

#include "game/common/scene_helpers.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/coin_counter.hpp"
#include "game/services/preference_keys.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/preference_store.hpp"

namespace egg {

// 0 until the roster loads the stored choice: the egg keeps the look the scene gave it.
int CharacterSelection::characterSelected = 0;
// Ownership flags, where 1 means owned. Being static, they are shared by all instances and outlive
// a scene, until the next onStart reads them from the store again.
int CharacterSelection::hasChar01 = 0, CharacterSelection::hasChar02 = 0, CharacterSelection::hasChar03 = 0;
int CharacterSelection::hasChar04 = 0, CharacterSelection::hasChar05 = 0, CharacterSelection::hasChar06 = 0;
int CharacterSelection::hasChar07 = 0, CharacterSelection::hasChar08 = 0, CharacterSelection::hasChar09 = 0;
int CharacterSelection::hasChar10 = 0, CharacterSelection::hasChar11 = 0, CharacterSelection::hasChar12 = 0;
int CharacterSelection::hasChar13 = 0;

namespace {
// Both tints have alpha 1, so a locked model differs in colour alone.
constexpr vec4 kOwnedTint{1.f, 1.f, 1.f, 1.f};
constexpr vec4 kLockedTint{0.f, 0.f, 0.f, 1.f};

// The tint goes on the renderer's own copy of its material, so nothing sharing it turns black.
void tint(GameObject* obj, bool ownRenderer, const vec4& colour) {
  if (!obj) return;
  MeshRenderer* mr = ownRenderer ? obj->getComponent<MeshRenderer>() : obj->getComponentInChildren<MeshRenderer>(true);
  // Set every frame, changed seldom: what is drawn is compared first, so no tint can go stale.
  if (mr && mr->drawnMaterial().color() != colour) mr->material().setColor(Material::kMainColor, colour);
}

// Gives null for an empty reference or a model without an animator, so callers test the result.
Animator* animatorOf(GameObject* obj) { return obj ? obj->getComponentInChildren<Animator>(true) : nullptr; }
}  // namespace

void CharacterSelection::reflect(Reflector& r) {
  // Twelve panels serve characters 02 to 13; character 01 is granted in onStart and needs none.
  r.field("unlockPanels", unlockPanels, FieldRule::atLeast(12));
  r.field("ownCharacter01", ownCharacter01);
  r.field("ownCharacter02", ownCharacter02);
  r.field("ownCharacter03", ownCharacter03);
  r.field("ownCharacter04", ownCharacter04);
  r.field("ownCharacter05", ownCharacter05);
  r.field("ownCharacter06", ownCharacter06);
  r.field("ownCharacter07", ownCharacter07);
  r.field("ownCharacter08", ownCharacter08);
  r.field("ownCharacter09", ownCharacter09);
  r.field("ownCharacter10", ownCharacter10);
  r.field("ownCharacter11", ownCharacter11);
  r.field("ownCharacter12", ownCharacter12);
  r.field("ownCharacter13", ownCharacter13);
  r.field("coins", coins);
  r.field("scrollMenu", scrollMenu);
  r.field("menuCharacter01", menuCharacter01, FieldRule::mustGive());
  r.field("menuCharacter02", menuCharacter02, FieldRule::mustGive());
  r.field("menuCharacter03", menuCharacter03, FieldRule::mustGive());
  r.field("menuCharacter04", menuCharacter04, FieldRule::mustGive());
  r.field("menuCharacter05", menuCharacter05, FieldRule::mustGive());
  r.field("menuCharacter06", menuCharacter06, FieldRule::mustGive());
  r.field("menuCharacter07", menuCharacter07, FieldRule::mustGive());
  r.field("menuCharacter08", menuCharacter08, FieldRule::mustGive());
  r.field("menuCharacter09", menuCharacter09, FieldRule::mustGive());
  r.field("menuCharacter10", menuCharacter10, FieldRule::mustGive());
  r.field("menuCharacter11", menuCharacter11, FieldRule::mustGive());
  r.field("menuCharacter12", menuCharacter12, FieldRule::mustGive());
  r.field("menuCharacter13", menuCharacter13, FieldRule::mustGive());
  r.field("crazyCharacterHat", crazyCharacterHat, FieldRule::mustGive());
  r.field("alienCharacterAntenna", alienCharacterAntenna, FieldRule::mustGive());
  r.field("devilCharacterHorns", devilCharacterHorns, FieldRule::mustGive());
  r.field("robotCharacterAntenna", robotCharacterAntenna, FieldRule::mustGive());
  r.field("mariachiCharacterHat", mariachiCharacterHat, FieldRule::mustGive());
  r.field("swagCharacterHat", swagCharacterHat, FieldRule::mustGive());
  r.field("clownAccessories", clownAccessories, FieldRule::mustGive());
  r.field("swimCharacterFloater", swimCharacterFloater, FieldRule::mustGive());
  r.field("celebrationAudioSource", celebrationAudioSource, FieldRule::mustGive());
  r.field("celebrationSfx", celebrationSfx);
  r.field("celebrationFx", celebrationFx, FieldRule::mustGive());
  r.field("celebrationFxPoint", celebrationFxPoint, FieldRule::mustGive());
  r.method("UnlockCharacter02", &CharacterSelection::UnlockCharacter02);
  r.method("UnlockCharacter03", &CharacterSelection::UnlockCharacter03);
  r.method("UnlockCharacter04", &CharacterSelection::UnlockCharacter04);
  r.method("UnlockCharacter05", &CharacterSelection::UnlockCharacter05);
  r.method("UnlockCharacter06", &CharacterSelection::UnlockCharacter06);
  r.method("UnlockCharacter07", &CharacterSelection::UnlockCharacter07);
  r.method("UnlockCharacter08", &CharacterSelection::UnlockCharacter08);
  r.method("UnlockCharacter09", &CharacterSelection::UnlockCharacter09);
  r.method("UnlockCharacter10", &CharacterSelection::UnlockCharacter10);
  r.method("UnlockCharacter11", &CharacterSelection::UnlockCharacter11);
  r.method("UnlockCharacter12", &CharacterSelection::UnlockCharacter12);
  r.method("UnlockCharacter13", &CharacterSelection::UnlockCharacter13);
  r.method("SelectCharacter01", &CharacterSelection::SelectCharacter01);
  r.method("SelectCharacter02", &CharacterSelection::SelectCharacter02);
  r.method("SelectCharacter03", &CharacterSelection::SelectCharacter03);
  r.method("SelectCharacter04", &CharacterSelection::SelectCharacter04);
  r.method("SelectCharacter05", &CharacterSelection::SelectCharacter05);
  r.method("SelectCharacter06", &CharacterSelection::SelectCharacter06);
  r.method("SelectCharacter07", &CharacterSelection::SelectCharacter07);
  r.method("SelectCharacter08", &CharacterSelection::SelectCharacter08);
  r.method("SelectCharacter09", &CharacterSelection::SelectCharacter09);
  r.method("SelectCharacter10", &CharacterSelection::SelectCharacter10);
  r.method("SelectCharacter11", &CharacterSelection::SelectCharacter11);
  r.method("SelectCharacter12", &CharacterSelection::SelectCharacter12);
  r.method("SelectCharacter13", &CharacterSelection::SelectCharacter13);
  r.method("CharacterUnlockCelebration", &CharacterSelection::CharacterUnlockCelebration);
}

// Clamping keeps the index within 0 to 12: 0 yields the first flag and 20 the thirteenth. The
// array must hold kCharacters entries, so raising that constant means extending this list and the
// two below as well.
int& CharacterSelection::hasChar(int n) {
  int* flags[] = {&hasChar01, &hasChar02, &hasChar03, &hasChar04, &hasChar05, &hasChar06, &hasChar07,
                  &hasChar08, &hasChar09, &hasChar10, &hasChar11, &hasChar12, &hasChar13};
  return *flags[std::clamp(n, 1, kCharacters) - 1];
}

// These are per-instance copies of the static flags, rewritten by onFrame each frame; a value set
// here from elsewhere lasts only until then. To change ownership, change hasChar.
bool& CharacterSelection::ownCharacter(int n) {
  bool* flags[] = {&ownCharacter01, &ownCharacter02, &ownCharacter03, &ownCharacter04, &ownCharacter05,
                   &ownCharacter06, &ownCharacter07, &ownCharacter08, &ownCharacter09, &ownCharacter10,
                   &ownCharacter11, &ownCharacter12, &ownCharacter13};
  return *flags[std::clamp(n, 1, kCharacters) - 1];
}

ObjectRef& CharacterSelection::menuCharacter(int n) {
  ObjectRef* models[] = {&menuCharacter01, &menuCharacter02, &menuCharacter03, &menuCharacter04, &menuCharacter05,
                         &menuCharacter06, &menuCharacter07, &menuCharacter08, &menuCharacter09, &menuCharacter10,
                         &menuCharacter11, &menuCharacter12, &menuCharacter13};
  return *models[std::clamp(n, 1, kCharacters) - 1];
}

// Unlike the lookups above, the number is not clamped: one without a case, such as 3 or 14, gives
// null and onFrame skips the accessory.
ObjectRef* CharacterSelection::accessoryOf(int n) {
  switch (n) {
    case 2: return &alienCharacterAntenna;
    case 4: return &crazyCharacterHat;
    case 5: return &robotCharacterAntenna;
    case 6: return &devilCharacterHorns;
    case 10: return &mariachiCharacterHat;
    case 11: return &swagCharacterHat;
    case 12: return &clownAccessories;
    case 13: return &swimCharacterFloater;
    default: return nullptr;
  }
}

// The order matters: the first-run grant writes to the store before the loop at the end reads
// every flag back from it.
void CharacterSelection::onStart() {
  coins = scene().find<CoinCounter>();
  scrollMenu = scene().find<ScrollRectSnap>();
  PreferenceStore& prefs = engine().prefs();
  characterSelected = prefs.getInt(prefkey::CharacterSelect, 0);
  // A missing key reads as 1, which marks a first run. Storing 0 below makes the grant happen
  // once, so later starts keep the player's own choice.
  if (prefs.getInt(prefkey::FirstPlayCharacter, prefkey::kFirstPlayCharacterDefault) == 1) {
    characterSelected = 1;
    hasChar01 = 1;
    prefs.setInt(prefkey::FirstPlayCharacter, 0);
    // Without this write the loop below would read 0 and take character 01 away again.
    prefs.setInt(prefkey::hasCharacter(1), 1);
    prefs.setInt(prefkey::CharacterSelect, 1);
  }
  // The store has the last word: flags left in memory by an earlier scene are overwritten, and a
  // key that was never stored counts as not owned.
  for (int n = 1; n <= kCharacters; ++n) hasChar(n) = prefs.getInt(prefkey::hasCharacter(n), 0);
}

void CharacterSelection::onFrame() {
  // Setting the volume each frame lets a change of sfxActive take effect without any call to this
  // class.
  if (celebrationAudioSource) celebrationAudioSource->setVolume(LevelManager::sfxActive ? 1.f : 0.f);
  // Character 01 is handled apart because the main loop starts at 2: it has no unlock panel and
  // its model is never tinted here.
  ownCharacter01 = hasChar01 == 1;
  // Each character's animator is looked up once a frame: switching it leaves its children be.
  Animator* animators[kCharacters + 1] = {};
  // Slot 0 stays null, so the index is the character's number.
  for (int n = 1; n <= kCharacters; ++n) animators[n] = animatorOf(menuCharacter(n).get());
  for (int n = 2; n <= kCharacters; ++n) {
    const bool owned = hasChar(n) == 1;
    ownCharacter(n) = owned;
    // Character 02 uses panel 0 and character 13 panel 11. The size test below skips characters
    // whose panel is absent from a shorter list.
    const size_t panel = static_cast<size_t>(n - 2);
    if (panel < unlockPanels.size()) setActive(unlockPanels[panel], !owned);
    const vec4& colour = owned ? kOwnedTint : kLockedTint;
    // The model is tinted through a renderer found among its children, while an accessory is
    // tinted through the renderer on the object itself; the second argument makes that choice.
    tint(menuCharacter(n).get(), false, colour);
    if (!owned && animators[n]) animators[n]->setEnabled(false);
    if (ObjectRef* accessory = accessoryOf(n)) tint(accessory->get(), true, colour);
  }
  // Runs after the ownership loop, so its setting is the one that holds for the frame. Without a
  // carousel each animator found is switched off.
  for (int n = 1; n <= kCharacters; ++n)
    if (animators[n]) animators[n]->setEnabled(scrollMenu && scrollMenu->overCharacter(n));
}

// The twelve numbered unlock methods all end here. Character 01 and numbers out of range are
// refused.
void CharacterSelection::UnlockCharacter(int n) {
  if (n < 2 || n > kCharacters) return;
  // An owned character is not bought twice, and the price must be covered in full: with kPrice at
  // 1000, a count of 999 is refused and 1000 passes.
  if (hasChar(n) != 0 || CoinCounter::coinCount < kPrice) return;
  if (coins) coins->BuyCharacter();
  // Set at once, so a second press is turned away by the test above, and the next onFrame hides
  // the panel and lifts the black tint.
  hasChar(n) = 1;
  CharacterUnlockCelebration();
  // Written under the same key that onStart reads, which is how the purchase is still there after
  // the flags are reloaded.
  engine().prefs().setInt(prefkey::hasCharacter(n), hasChar(n));
}

// The range test must come before hasChar, whose clamping would otherwise let 14 pass on the
// strength of character 13. A refused call leaves both the current choice and the store unchanged.
void CharacterSelection::SelectCharacter(int n) {
  if (n < 1 || n > kCharacters || hasChar(n) != 1) return;
  characterSelected = n;
  engine().prefs().setInt(prefkey::CharacterSelect, n);
}

// Sound and effect are independent, so either plays when the other is not set up. The sound
// setting is not tested here, because onFrame already applies it to the source's volume.
void CharacterSelection::CharacterUnlockCelebration() {
  if (celebrationAudioSource) celebrationAudioSource->playOneShot(celebrationSfx, 1.f);
  // The effect needs both a template and a point; the new object takes the point's position and
  // rotation.
  if (celebrationFx && celebrationFxPoint) {
    const Transform& at = celebrationFxPoint->transform();
    scene().instantiate(celebrationFx, at.position(), at.rotation());
  }
}

// Wrappers without arguments, so that reflect can register each one under its own name. The checks
// are all in UnlockCharacter.
void CharacterSelection::UnlockCharacter02() { UnlockCharacter(2); }
void CharacterSelection::UnlockCharacter03() { UnlockCharacter(3); }
void CharacterSelection::UnlockCharacter04() { UnlockCharacter(4); }
void CharacterSelection::UnlockCharacter05() { UnlockCharacter(5); }
void CharacterSelection::UnlockCharacter06() { UnlockCharacter(6); }
void CharacterSelection::UnlockCharacter07() { UnlockCharacter(7); }
void CharacterSelection::UnlockCharacter08() { UnlockCharacter(8); }
void CharacterSelection::UnlockCharacter09() { UnlockCharacter(9); }
void CharacterSelection::UnlockCharacter10() { UnlockCharacter(10); }
void CharacterSelection::UnlockCharacter11() { UnlockCharacter(11); }
void CharacterSelection::UnlockCharacter12() { UnlockCharacter(12); }
void CharacterSelection::UnlockCharacter13() { UnlockCharacter(13); }
// The selecting wrappers start at 01, as the first character can be chosen though it is never
// bought.
void CharacterSelection::SelectCharacter01() { SelectCharacter(1); }
void CharacterSelection::SelectCharacter02() { SelectCharacter(2); }
void CharacterSelection::SelectCharacter03() { SelectCharacter(3); }
void CharacterSelection::SelectCharacter04() { SelectCharacter(4); }
void CharacterSelection::SelectCharacter05() { SelectCharacter(5); }
void CharacterSelection::SelectCharacter06() { SelectCharacter(6); }
void CharacterSelection::SelectCharacter07() { SelectCharacter(7); }
void CharacterSelection::SelectCharacter08() { SelectCharacter(8); }
void CharacterSelection::SelectCharacter09() { SelectCharacter(9); }
void CharacterSelection::SelectCharacter10() { SelectCharacter(10); }
void CharacterSelection::SelectCharacter11() { SelectCharacter(11); }
void CharacterSelection::SelectCharacter12() { SelectCharacter(12); }
void CharacterSelection::SelectCharacter13() { SelectCharacter(13); }

}  // namespace egg
