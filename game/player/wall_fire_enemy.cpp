/*
 * Switches a flame object on or off in each played frame, depending on whether a collider on the
 * activator layers is in range. The hazard helpers supply both the play gate and the range test.
 */
#include "game/player/wall_fire_enemy.hpp"

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"

namespace egg {

void WallFireEnemy::reflect(Reflector& r) {
  r.field("activatorRange", activatorRange);
  r.field("activatorLayer", activatorLayer);
  r.field("inActivatorRange", inActivatorRange);
  r.field("fireParticles", fireParticles);
  r.field("pause", pause);
  r.field("manager", manager);
}

void WallFireEnemy::onStart() {
  // These lookups replace whatever references the reflected fields held before start.
  pause = scene().find<PauseMenu>();
  manager = scene().find<LevelManager>();
}

void WallFireEnemy::onFrame() {
  // The gate comes first, so a pause freezes inActivatorRange together with the flames.
  if (!hazard::playing(manager, pause)) return;
  inActivatorRange = hazard::activatorTest(*this, activatorRange, activatorLayer);
  if (fireParticles) fireParticles->setActive(inActivatorRange);
}

}  // namespace egg
