#pragma once
#include "platform/core/component.hpp"
#include "platform/render/particle_system.hpp"

namespace egg {

// Removes an effect object once its particles are done, or as soon as no camera sees it.
class DestroyFinishedParticles final : public Component {
public:
  void reflect(Reflector&) override {}
  void onStart() override;
  void onFrame() override;
  void onBecameInvisible() override;

private:
  Ref<ParticleSystem> thisParticleSystem;
};

}  // namespace egg
