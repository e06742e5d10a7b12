/*
 * Builds the numbered preference names and the shared list of keys, and passes the wipe on to the
 * store.
 */
#include "game/services/preference_keys.hpp"

#include <cstdio>

#include "platform/store/preference_store.hpp"

namespace egg {

namespace {
std::string numbered(const char* stem, int n) {
  char buf[48];
  // Numbers are padded to two digits, so 3 gives HasCharacter03 and 12 gives HasCharacter12.
  // snprintf cuts the name to fit the buffer, closing zero included.
  std::snprintf(buf, sizeof buf, "%s%02d", stem, n);
  return buf;
}
}  // namespace

std::string prefkey::hasCharacter(int n) { return numbered("HasCharacter", n); }
std::string prefkey::unlockedAchievement(int n) { return numbered("UnlockedAchievement", n); }

const std::array<std::string, 25>& allPreferenceKeys() {
  // The list is built on the first call; later calls return a reference to the same array.
  static const std::array<std::string, 25> keys = [] {
    std::array<std::string, 25> k;
    size_t i = 0;
    for (const char* s : {prefkey::PlayerCurrentCoins, prefkey::PlayerGoldenEggs, prefkey::FirstPlay,
                          prefkey::FirstPlayCharacter, prefkey::CharacterSelect, prefkey::PlayerBestDistance})
      k[i++] = s;
    for (int n = 1; n <= 13; ++n) k[i++] = prefkey::hasCharacter(n);
    for (int n = 1; n <= 5; ++n) k[i++] = prefkey::unlockedAchievement(n);
    return k;
  }();
  return keys;
}

void deleteAllPreferences(PreferenceStore& store) { store.deleteAll(); }

}  // namespace egg
