#pragma once

namespace egg {

// Makes every component class of the game known to scene data, registers the class-wide fields
// and the game's content (sounds, sprites and egg skins). Safe to call more than once.
void registerGameComponents();

// Puts what scene data names beside classes, the game's sounds, into the engine's libraries.
// Safe to call more than once, from any thread.
void registerGameContent();

}  // namespace egg
