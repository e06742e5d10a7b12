#pragma once

namespace egg {

class ClipLibrary;

// Puts the game's own placeholder sounds, by the names scene data gives them, into `library`.
// Safe to call more than once.
void registerGameSounds(ClipLibrary& library);

}  // namespace egg
