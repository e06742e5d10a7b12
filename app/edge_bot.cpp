#include "app/edge_bot.hpp"

#include <algorithm>
#include <cmath>

#include "game/player/enemy_wall_spike.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_world.hpp"

namespace egg {

namespace {
// Frames from now at which a later tap is tried: dense soon, where timing matters most.
constexpr int kFirstGrid[] = {1, 2, 3, 4, 6, 8, 11, 14, 18, 22, 27, 32, 38, 44, 51, 58, 66, 74, 82};
constexpr int kLaterGrid[] = {6, 12, 20, 30, 40, 52, 64, 78};
// Heights under this are scored down hard: the killing volume is not far below.
constexpr float kLow = -3.f, kHigh = 8.f;
constexpr int kSettleFrames = 60;
constexpr float kDeath = -10000.f;
// How much better the double jump must look before the bot spends it off its habit.
constexpr float kDoubleGain = 1.f;
// Where a spike must be to be worth a jump: degrees it still has to turn before it reaches the
// egg, and how far above or below the egg (or the place it falls past) it may be.
constexpr float kSpikeMinDegrees = 4.f;
constexpr float kSpikeMaxDegrees = 16.f;
constexpr float kSpikeHeight = 1.f;
constexpr float kFallLook = 1.5f;  // a falling egg looks for spikes this far below itself
}  // namespace

EdgeBot::EdgeBot() = default;
EdgeBot::~EdgeBot() = default;

bool EdgeBot::wantsTap(Engine& engine) {
  if (!view_.look(engine)) return false;
  TowerView::Egg tap = view_.now();
  TowerView::Egg wait = tap;
  view_.step(tap, true);
  view_.step(wait, false);
  if (tap.vy == wait.vy) return false;  // the tap would be lost: rising, or both jumps spent
  const bool usual = habit(engine, view_.now().grounded, view_.now().vy, view_.now().doubleUsed);
  // Whether a plan lives decides most frames, and the first living plan found settles that: the
  // best scores are played out only where the double jump may be spent off the habit.
  auto lives = [](float s) { return !(s < kDeath / 2); };
  if (usual) return anyPlan(tap, 2, lives) || !anyPlan(wait, 2, lives);
  // Off its habit on the ground the bot keeps still unless only the tap lives.
  if (view_.now().grounded) return !anyPlan(wait, 2, lives) && anyPlan(tap, 2, lives);
  if (!anyPlan(wait, 2, lives) && anyPlan(tap, 2, lives)) return true;
  // The double jump, spent now, leaves fewer plans to weigh than keeping it does: the tap's best
  // is played out, and waiting's plans only until one comes within kDoubleGain of it.
  const float a = explore(tap, 2);
  return !anyPlan(wait, 2, [a](float s) { return s + kDoubleGain >= a; });
}

// Whether any plan explore() weighs scores `good`: the best does exactly when one does.
template <class Good>
bool EdgeBot::anyPlan(TowerView::Egg e, int tapsLeft, const Good& good) const {
  const int* grid = tapsLeft == 2 ? kFirstGrid : kLaterGrid;
  const int count = tapsLeft == 2 ? static_cast<int>(std::size(kFirstGrid)) : static_cast<int>(std::size(kLaterGrid));
  const int from = tapsLeft == 2 ? 0 : e.frame;
  int next = 0;
  while (e.frame < kHorizon && !e.dead) {
    while (next < count && from + grid[next] < e.frame) ++next;
    if (tapsLeft > 0 && next < count && from + grid[next] == e.frame && TowerView::tapCounts(e)) {
      TowerView::Egg branch = e;
      view_.step(branch, true);
      if (anyPlan(branch, tapsLeft - 1, good)) return true;
      ++next;
    }
    view_.step(e, false);
  }
  return good(e.dead ? score(e) : settle(e));
}

// The habit: at the end of the platform, or with a wall spike about to reach the egg.
bool EdgeBot::habit(Engine& engine, bool grounded, float vy, bool doubleUsed) {
  const vec3 at = view_.eggInPicture(0, view_.now().y);
  if (!grounded) return vy < 0.f && !doubleUsed && spikeComing(engine, at - vec3(0.f, kFallLook, 0.f));
  // The tower turns its arcs under the egg from -x towards +x: look a few degrees that way.
  const float a = std::atan2(at.x, at.z) - glm::radians(4.f);
  const float r = std::hypot(at.x, at.z);
  RaycastHit hit;
  const bool ahead = engine.physics()->raycast(vec3(r * std::sin(a), at.y, r * std::cos(a)), vec3(0.f, -1.f, 0.f), 1.f,
                                               hit);
  return !ahead || spikeComing(engine, at);
}

// A wall spike a few degrees short of reaching the egg, about level with `egg`: time to jump.
bool EdgeBot::spikeComing(Engine& engine, const vec3& egg) {
  // Spikes come with tower pieces, a few seconds apart: the list is looked up now and then.
  if (framesToLookup_-- <= 0) {
    spikes_.clear();
    engine.scene.findAll(foundSpikes_);
    for (EnemyWallSpike* w : foundSpikes_) spikes_.emplace_back(w);
    framesToLookup_ = 15;
  }
  const float eggAngle = std::atan2(egg.x, egg.z);
  for (const Ref<EnemyWallSpike>& ref : spikes_) {
    EnemyWallSpike* w = ref.get();
    if (!w || !w->isActiveAndEnabled()) continue;
    const vec3 p = w->transform().position();
    const float ahead = glm::degrees(eggAngle - std::atan2(p.x, p.z));  // how far it still has to turn
    if (ahead < kSpikeMinDegrees || ahead > kSpikeMaxDegrees) continue;
    if (std::fabs(p.y - egg.y) > kSpikeHeight) continue;
    return true;
  }
  return false;
}

float EdgeBot::explore(TowerView::Egg e, int tapsLeft) const {
  float best = -1e9f;
  const int* grid = tapsLeft == 2 ? kFirstGrid : kLaterGrid;
  const int count = tapsLeft == 2 ? static_cast<int>(std::size(kFirstGrid)) : static_cast<int>(std::size(kLaterGrid));
  const int from = tapsLeft == 2 ? 0 : e.frame;
  int next = 0;
  while (e.frame < kHorizon && !e.dead) {
    while (next < count && from + grid[next] < e.frame) ++next;
    if (tapsLeft > 0 && next < count && from + grid[next] == e.frame && TowerView::tapCounts(e)) {
      TowerView::Egg branch = e;
      view_.step(branch, true);
      best = std::max(best, explore(branch, tapsLeft - 1));
      ++next;
    }
    view_.step(e, false);
  }
  return std::max(best, e.dead ? score(e) : settle(e));
}

// The egg still in the air at the end of a plan: where does it come down, if at all?
float EdgeBot::settle(TowerView::Egg e) const {
  const int until = e.frame + kSettleFrames;
  while (!e.dead && !e.grounded && e.frame < until) view_.step(e, false);
  return score(e);
}

float EdgeBot::score(const TowerView::Egg& e) const {
  if (e.dead) return kDeath + 100.f * static_cast<float>(e.diedAt) * TowerView::kFrame;
  // Heights on the tower as it stands now, so plans that end at different times compare fairly.
  const float y = view_.heightOnTower(e);
  float s = std::min(y, kHigh) - 0.5f * std::max(0.f, y - kHigh);
  if (y < kLow) s -= 4.f * (kLow - y);
  s += 3.f * std::min(e.clearance, 0.6f);
  if (e.grounded || !e.doubleUsed) s += 1.5f;
  return s;
}

}  // namespace egg
