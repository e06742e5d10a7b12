#pragma once
#include <vector>

#include "app/tower_view.hpp"
#include "platform/core/handle.hpp"
#include "platform/core/math.hpp"

namespace egg {

class EnemyWallSpike;
class Engine;

// A player for headless runs. Its habit is the rhythm the tower is built around: jump when the
// egg stands at the end of its platform, and over wall spikes coming its way. Before it follows
// the habit it looks ahead: it plays the next second and a half forward on its picture of the
// tower (TowerView), once with a tap now and once without, each followed by the best of up to
// two more taps on a grid of later frames. It breaks the habit where the habit dies and the
// other choice does not, and spends the double jump where that comes out clearly ahead. A plan
// scores by whether the egg lives, then by its height (clear of the killing volume), its room to
// hazards and whether it ends with a jump left. It reads the scene as a player sees it and
// presses the pointer; it never touches the game's state.
class EdgeBot {
public:
  EdgeBot();  // out of line: the handles' types are complete only there
  ~EdgeBot();
  EdgeBot(const EdgeBot&) = delete;
  EdgeBot& operator=(const EdgeBot&) = delete;
  bool wantsTap(Engine& engine);

  static constexpr int kHorizon = 90;  // frames a plan looks ahead

private:
  bool habit(Engine& engine, bool grounded, float vy, bool doubleUsed);
  bool spikeComing(Engine& engine, const vec3& egg);
  float explore(TowerView::Egg e, int tapsLeft) const;
  template <class Good>
  bool anyPlan(TowerView::Egg e, int tapsLeft, const Good& good) const;
  float settle(TowerView::Egg e) const;
  float score(const TowerView::Egg& e) const;

  TowerView view_;
  std::vector<Ref<EnemyWallSpike>> spikes_;
  std::vector<EnemyWallSpike*> foundSpikes_;  // the lookup's buffer, kept for its storage
  int framesToLookup_ = 0;
};

}  // namespace egg
