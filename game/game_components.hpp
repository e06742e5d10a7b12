#pragma once

namespace egg {

// Makes every component class of the game known to scene data, and registers the class-wide
// fields and the game's sprites. Safe to call more than once.
void registerGameComponents();

}  // namespace egg
