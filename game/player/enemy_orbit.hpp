#pragma once
#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

class LevelManager;
class PauseMenu;

// A ghost that circles a vertical axis and bobs as it goes, in play whether or not the egg is
// near; it only wails when the egg is.
class EnemyOrbit final : public Component {
public:
  // Its local position is taken as a world point, so it sits under a parent at the world origin
  // or on the tower's axis (x = z = 0), where any height names the same vertical axis.
  ObjectRef orbitObject;
  float speed = 0.f;  // degrees per second
  Ref<LevelManager> manager;
  Ref<PauseMenu> pause;
  float movementAmplitude = 0.02f;
  float movementPeriod = 0.1f;
  float activatorRange = 0.f;
  int activatorLayer = 0;  // layer mask
  bool inActivatorRange = false;
  Ref<AudioSource> ghostAudioSource;
  ClipRef ghostSfx;

  void reflect(Reflector& r) override;
  std::string checkScene(const SceneData& data) const override;
  void onStart() override;
  void onFrame() override;

  void PlaySound();
};

}  // namespace egg
