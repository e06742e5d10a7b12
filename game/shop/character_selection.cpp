#include "game/shop/character_selection.hpp"

namespace egg {

// 0 until the roster loads the stored choice: the egg keeps the look the scene gave it.
int CharacterSelection::characterSelected = 0;

}  // namespace egg
