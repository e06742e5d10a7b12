#pragma once

#include "platform/core/handle.hpp"

namespace egg {

class CharController;
class Engine;

// A simple player for headless runs: it taps when the egg stands near the end of its platform,
// the jump the tower's layout is built around. It reads the scene as a player sees it (where the
// egg is, where the platform ends) and presses the pointer; it never touches the game's state.
class EdgeBot {
public:
  EdgeBot();  // out of line: the handle's type is complete only there
  ~EdgeBot();
  EdgeBot(const EdgeBot&) = delete;
  EdgeBot& operator=(const EdgeBot&) = delete;
  bool wantsTap(Engine& engine);

private:
  Ref<CharController> egg_;  // found once; looked for again only when it is gone
};

}  // namespace egg
