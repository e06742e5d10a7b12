/*
 * Gives hazards a shared proximity test, a gate on play and pause, and sound helpers that accept
 * an empty source. Callers pass in their own references and store the results themselves; between
 * calls only the overlap buffer stays alive.
 */
#include "game/player/hazard_activator.hpp"

#include <cstdint>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_world.hpp"

namespace egg::hazard {

bool activatorTest(const Component& self, float range, int layerMask) {
  PhysicsWorld* world = self.engine().physics();
  if (!world) return false;
  // Every hazard asks every frame; one buffer on the main thread keeps that allocation-free.
  static std::vector<Collider*> found;
  world->overlapSphere(self.transform().position(), range, static_cast<uint32_t>(layerMask), found);
  const bool any = !found.empty();
  // Clearing drops collider pointers that could dangle by the next call, yet leaves the vector's
  // capacity for reuse.
  found.clear();
  return any;
}

// A missing pause menu counts as not paused, whereas a missing level manager makes playing()
// false.
bool paused(const Ref<PauseMenu>& pause) { return pause && pause->isPaused; }

bool playing(const Ref<LevelManager>& manager, const Ref<PauseMenu>& pause) {
  return manager && manager->gamePlaying && !paused(pause);
}

void setVolume(const Ref<AudioSource>& source, bool audible) {
  if (source) source->setVolume(audible ? 1.f : 0.f);
}

void playUnlessPlaying(const Ref<AudioSource>& source, const ClipRef& clip) {
  if (source && !source->isPlaying()) source->playOneShot(clip, 1.f);
}

}  // namespace egg::hazard
