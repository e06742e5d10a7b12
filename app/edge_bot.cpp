#include "app/edge_bot.hpp"

#include <cmath>

#include "game/player/char_controller.hpp"
#include "platform/app/engine.hpp"
#include "platform/physics/physics_world.hpp"

namespace egg {

EdgeBot::EdgeBot() = default;
EdgeBot::~EdgeBot() = default;

bool EdgeBot::wantsTap(Engine& engine) {
  if (!egg_) egg_ = engine.scene.find<CharController>();
  CharController* egg = egg_.get();
  if (!egg || !egg->isActiveAndEnabled() || !egg->isGrounded || !engine.physics) return false;
  // The tower turns its arcs under the egg from -x towards +x: look a few degrees that way.
  const vec3 at = egg->transform().position();
  const float a = glm::radians(-4.f);
  RaycastHit hit;
  const bool ahead =
      engine.physics->raycast(vec3(at.x + 4.f * std::sin(a), at.y, 4.f * std::cos(a)), vec3(0.f, -1.f, 0.f), 1.f, hit);
  return !ahead;
}

}  // namespace egg
