#include "game/player/destroy_finished_particles.hpp"

#include "platform/core/scene.hpp"
#include "platform/render/particle_system.hpp"

namespace egg {

void DestroyFinishedParticles::onStart() { thisParticleSystem = getComponent<ParticleSystem>(); }

// An object without a particle system has nothing to finish, so it goes at once too.
void DestroyFinishedParticles::onFrame() {
  if (!thisParticleSystem || !thisParticleSystem->isPlaying()) scene().destroy(gameObject());
}

void DestroyFinishedParticles::onBecameInvisible() { scene().destroy(gameObject()); }

}  // namespace egg
