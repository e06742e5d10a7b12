/*
 * Fades a screen tint in as the egg's lowest point nears the top of the kill zone. Each frame
 * measures the gap between the two colliders, turns it into a danger from 0 to 1 and scales the
 * image's alpha by it.
 */
#include "game/player/danger_tint.hpp"

#include <algorithm>

#include "game/common/shape_snapshot.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/char_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void DangerTint::reflect(Reflector& r) {
  r.field("killZone", killZone);
  r.field("tint", tint);
  r.field("warnHeight", warnHeight);
  r.field("maxAlpha", maxAlpha);
  r.field("danger", danger);
}

void DangerTint::onStart() {
  egg_ = scene().find<CharController>();
  manager_ = scene().find<LevelManager>();
}

float DangerTint::dangerAt(float gap) const {
  // No warning height means no fade, only full or nothing, and avoids dividing by zero.
  if (warnHeight <= 0.f) return gap <= 0.f ? 1.f : 0.f;
  // With a warnHeight of 4, a gap of 1 gives 0.75; a gap of 4 or more gives 0.
  return std::clamp(1.f - gap / warnHeight, 0.f, 1.f);
}

void DangerTint::onFrame() {
  // Starting from 0 clears the tint whenever a check below fails.
  danger = 0.f;
  CharController* egg = egg_.get();
  GameObject* zone = killZone.get();
  LevelManager* lm = manager_.get();
  if (egg && zone && lm && lm->gamePlaying && egg->isActiveAndEnabled()) {
    const Collider* volume = zone->getComponent<Collider>();
    const Collider* body = egg->getComponent<Collider>();
    if (volume && body) {
      const ShapeSnapshot v = ShapeSnapshot::of(*volume);
      const ShapeSnapshot e = ShapeSnapshot::of(*body);
      const float top = v.centre.y + (v.kind == ShapeSnapshot::Kind::Box ? v.halfExtents.y : v.reach());
      danger = dangerAt(e.centre.y - e.halfSegment - e.radius - top);
    }
  }
  if (Image* image = tint.get()) image->color.a = maxAlpha * danger;
}

}  // namespace egg
