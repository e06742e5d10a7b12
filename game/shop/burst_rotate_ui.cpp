/*
 * Turns its transform about the z axis each frame by minus spinSpeed times the frame's delta: at
 * 50, a frame of 0.02 seconds turns it by -1 degree.
 */
#include "game/shop/burst_rotate_ui.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

void BurstRotateUI::reflect(Reflector& r) { r.field("spinSpeed", spinSpeed); }

void BurstRotateUI::onFrame() { transform().rotate(vec3(0.f, 0.f, 1.f), -spinSpeed * time().delta); }

}  // namespace egg
