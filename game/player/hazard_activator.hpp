#pragma once
#include "platform/core/component.hpp"

namespace egg {

class AudioSource;
class ClipRef;
class LevelManager;
class PauseMenu;

// What the hazards that wake when the egg comes near have in common.
namespace hazard {
// True when a solid collider on one of the mask's layers overlaps the sphere round the
// hazard's own position. Without a physics world nothing is ever near.
bool activatorTest(const Component& self, float range, int layerMask);
bool paused(const Ref<PauseMenu>& pause);
// The run is played and not paused: the only time most hazards act.
bool playing(const Ref<LevelManager>& manager, const Ref<PauseMenu>& pause);
// Muted sources still play, so a sound switched on mid-clip is heard at once.
void setVolume(const Ref<AudioSource>& source, bool audible);
// Once, at volume scale 1, unless the source is still sounding (a one-shot counts).
void playUnlessPlaying(const Ref<AudioSource>& source, const ClipRef& clip);
}  // namespace hazard

}  // namespace egg
