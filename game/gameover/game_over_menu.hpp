#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The game-over menu. For now only its class-wide flag, which the distance meter raises when a
// run beats the best distance; the panel and its continue timer come with the end of a run.
class GameOverMenu final : public Component {
public:
  static inline bool newBest = false;
};

}  // namespace egg
