/*
 * Mirrors the enabled flag of the platform's renderer onto a child object found by name at start,
 * and does nothing when either is missing.
 */
#include "game/player/platform_cracks.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/renderer.hpp"

namespace egg {

void PlatformCracks::reflect(Reflector& r) { r.field("cracksChild", cracksChild); }

void PlatformCracks::onStart() {
  platform_ = getComponent<Renderer>();
  if (Transform* t = transform().find(cracksChild)) cracks_ = &t->gameObject();
}

void PlatformCracks::onLateFrame() {
  GameObject* marks = cracks_.get();
  if (!marks || !platform_) return;
  const bool shown = platform_->enabled();
  // Comparing first keeps setActive to the frames where the state really changes.
  if (marks->activeSelf() != shown) marks->setActive(shown);
}

}  // namespace egg
