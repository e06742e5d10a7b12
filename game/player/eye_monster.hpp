#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

class Animator;
class LevelManager;
class PauseMenu;

// An eye monster that spins and growls for as long as the egg is near during play.
class EyeMonster final : public Component {
public:
  Ref<Animator> anim;
  float activatorRange = 0.f;
  int activatorLayer = 0;  // layer mask
  bool inActivatorRange = false;
  Ref<AudioSource> monsterAudioSource;
  ClipRef monsterSfx;
  Ref<PauseMenu> pause;
  Ref<LevelManager> manager;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void PlaySound();
};

}  // namespace egg
