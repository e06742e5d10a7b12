#pragma once
#include <array>
#include <string>

namespace egg {

class PreferenceStore;

// Every key the game stores, with the default its readers pass.
namespace prefkey {
inline constexpr const char* PlayerCurrentCoins = "PlayerCurrentCoins";  // int, 0
inline constexpr const char* PlayerGoldenEggs = "PlayerGoldenEggs";      // int, 0
inline constexpr const char* FirstPlay = "FirstPlay";                    // int, 1: eggs not granted yet
inline constexpr const char* FirstPlayCharacter = "FirstPlayCharacter";  // int, 1: character not granted yet
inline constexpr const char* CharacterSelect = "CharacterSelect";        // int, 0
inline constexpr const char* PlayerBestDistance = "PlayerBestDistance";  // float, read only when present
inline constexpr int kFirstPlayDefault = 1;
inline constexpr int kFirstPlayCharacterDefault = 1;

std::string hasCharacter(int n);         // "HasCharacter01" .. "HasCharacter13", int, 0
std::string unlockedAchievement(int n);  // "UnlockedAchievement01" .. "05", int, 0
}  // namespace prefkey

// Every key of the game, as listed above.
const std::array<std::string, 25>& allPreferenceKeys();

// The maintenance wipe: every stored preference goes; values in memory stay.
void deleteAllPreferences(PreferenceStore& store);

}  // namespace egg
