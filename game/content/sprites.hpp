#pragma once

namespace egg {

// Adds the game's own pictures to the engine's sprite registry. Safe to call more than once.
void registerGameSprites();

}  // namespace egg
