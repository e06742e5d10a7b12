#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

class Animator;
class LevelManager;
class PauseMenu;

// A bomb on the tower: the egg coming near sets it off, it explodes half a second later and
// its object is gone a second after that. Nothing rearms it.
class Bomb final : public Component {
public:
  static constexpr double kFuseSeconds = 0.5;  // from set off to the blast

  float activatorRange = 0.f;
  int activatorLayer = 0;  // layer mask
  bool inActivatorRange = false;
  Ref<Animator> anim;
  TemplateRef dieEffects;
  Ref<LevelManager> manager;
  Ref<PauseMenu> pause;
  int instantiatedParticles = 0;
  Ref<AudioSource> bombAudioSource;
  ClipRef bombSfx;
  Ref<AudioSource> explodeAudioSource;
  ClipRef explodeSfx;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void PlaySound();
  void BombEffects();
  Routine BombExplode();
};

}  // namespace egg
