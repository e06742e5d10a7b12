/*
 * Slides a spike to and fro between two local z limits, but only in play and while the activator
 * test holds. The goOut and goIn flags carry the direction from frame to frame and change only at
 * the limits.
 */
#include "game/player/enemy_wall_spike.hpp"

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace egg {

void EnemyWallSpike::reflect(Reflector& r) {
  r.field("activatorRange", activatorRange);
  r.field("activatorLayer", activatorLayer);
  r.field("inActivatorRange", inActivatorRange);
  r.field("spikeSpeed", spikeSpeed);
  r.field("minPos", minPos);
  r.field("maxPos", maxPos);
  r.field("goOut", goOut);
  r.field("goIn", goIn);
  r.field("pause", pause);
  r.field("manager", manager);
}

void EnemyWallSpike::onStart() {
  pause = scene().find<PauseMenu>();
  manager = scene().find<LevelManager>();
}

void EnemyWallSpike::onFrame() {
  if (!hazard::playing(manager, pause)) return;
  inActivatorRange = hazard::activatorTest(*this, activatorRange, activatorLayer);
  if (!inActivatorRange) return;  // frozen mid-slide; it carries on the same way when the egg is back

  Transform& t = transform();
  const float z = t.localPosition().z;
  // With minPos 1 and maxPos 0, reaching 1 sets goOut and z falls until it is 0 or less, which
  // sets goIn. Between the limits neither test fires, so a spike placed there with both flags off
  // stays still.
  if (z >= minPos) {
    goOut = true;
    goIn = false;
  }
  // Second, so it wins when both hold.
  if (z <= maxPos) {
    goOut = false;
    goIn = true;
  }
  const float step = spikeSpeed * time().delta;
  if (goIn) t.translate(kForward * step, Space::Self);
  if (goOut) t.translate(-kForward * step, Space::Self);
}

}  // namespace egg
