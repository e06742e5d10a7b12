#pragma once

#include "platform/core/handle.hpp"

namespace egg {

class Engine;
class LevelManager;

// The bot's hand on the menu: once the play button has stood pressable for a second (a player
// looks before pressing), it presses it through the UI's hit test, as a finger would. It never
// chooses on the game-over panel: a bot's run ends with its death, so its figures are one run's.
class MenuBot {
public:
  MenuBot();  // out of line: the handle's type is complete only there
  ~MenuBot();
  MenuBot(const MenuBot&) = delete;
  MenuBot& operator=(const MenuBot&) = delete;

  // In the input phase: true when it pressed play in this frame.
  bool pressPlay(Engine& engine);

  static constexpr double kLookSeconds = 1.0;

private:
  Ref<LevelManager> manager_;   // found once; looked for again only when it is gone
  double pressableSince_ = -1;  // real seconds; negative while play cannot be pressed
};

}  // namespace egg
