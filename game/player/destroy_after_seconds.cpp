/*
 * Asks the scene at start to destroy this object, with the lifetime as the delay.
 */
#include "game/player/destroy_after_seconds.hpp"

#include "platform/core/scene.hpp"

namespace egg {

void DestroyAfterSeconds::reflect(Reflector& r) { r.field("lifetime", lifetime, FieldRule::mustGive()); }

void DestroyAfterSeconds::onStart() { scene().destroy(gameObject(), lifetime); }

}  // namespace egg
