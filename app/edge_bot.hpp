#pragma once

#include <vector>

#include "platform/core/handle.hpp"
#include "platform/core/math.hpp"

namespace egg {

class CharController;
class EnemyWallSpike;
class Engine;

// A simple player for headless runs: it taps when the egg stands near the end of its platform,
// the jump the tower's layout is built around, jumps wall spikes coming its way and spends the
// double jump when falling towards one. It reads the scene as a player sees it (where the
// egg is, where the platform ends) and presses the pointer; it never touches the game's state.
class EdgeBot {
public:
  EdgeBot();  // out of line: the handle's type is complete only there
  ~EdgeBot();
  EdgeBot(const EdgeBot&) = delete;
  EdgeBot& operator=(const EdgeBot&) = delete;
  bool wantsTap(Engine& engine);

private:
  bool spikeComing(Engine& engine, const vec3& egg);

  Ref<CharController> egg_;  // found once; looked for again only when it is gone
  std::vector<Ref<EnemyWallSpike>> spikes_;
  int framesToLookup_ = 0;
  bool doubled_ = false;  // the second jump of this airtime is spent
};

}  // namespace egg
