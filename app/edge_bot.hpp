#pragma once

namespace egg {

class Engine;

// A simple player for headless runs: it taps when the egg stands near the end of its platform,
// the jump the tower's layout is built around. It reads the scene as a player sees it (where the
// egg is, where the platform ends) and presses the pointer; it never touches the game's state.
bool edgeBotWantsTap(Engine& engine);

}  // namespace egg
