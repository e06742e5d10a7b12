#include "app/edge_bot.hpp"

#include <cmath>

#include "game/player/char_controller.hpp"
#include "game/player/enemy_wall_spike.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

namespace {
// Where a spike must be to be worth a jump: degrees it still has to turn before it reaches the
// egg, and how far above or below the egg (or the place it falls past) it may be.
constexpr float kSpikeMinDegrees = 4.f;
constexpr float kSpikeMaxDegrees = 16.f;
constexpr float kSpikeHeight = 1.f;
// A falling egg looks for spikes this far below itself.
constexpr float kFallLook = 1.5f;
}  // namespace

EdgeBot::EdgeBot() = default;
EdgeBot::~EdgeBot() = default;

bool EdgeBot::wantsTap(Engine& engine) {
  if (!egg_) egg_ = engine.scene.find<CharController>();
  CharController* egg = egg_.get();
  if (!egg || !egg->isActiveAndEnabled() || !engine.physics()) return false;
  const vec3 at = egg->transform().position();
  if (!egg->isGrounded) {
    // Falling towards a spike: the second jump, once an airtime.
    const Rigidbody* body = egg->getComponent<Rigidbody>();
    if (!body || body->velocity.y >= 0.f || doubled_) return false;
    doubled_ = spikeComing(engine, at - vec3(0.f, kFallLook, 0.f));
    return doubled_;
  }
  doubled_ = false;
  // The tower turns its arcs under the egg from -x towards +x: look a few degrees that way.
  const float a = glm::radians(-4.f);
  RaycastHit hit;
  const bool ahead = engine.physics()->raycast(vec3(at.x + 4.f * std::sin(a), at.y, 4.f * std::cos(a)),
                                               vec3(0.f, -1.f, 0.f), 1.f, hit);
  return !ahead || spikeComing(engine, at);
}

// A wall spike a few degrees short of reaching the egg, about level with `egg`: time to jump.
bool EdgeBot::spikeComing(Engine& engine, const vec3& egg) {
  // Spikes come with tower pieces, a few seconds apart: the list is looked up now and then.
  if (framesToLookup_-- <= 0) {
    spikes_.clear();
    for (EnemyWallSpike* w : engine.scene.findAll<EnemyWallSpike>()) spikes_.emplace_back(w);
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

}  // namespace egg
