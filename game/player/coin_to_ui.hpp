#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

// One pooled coin: while its object is active it spins and flies to endPos, rings the chest
// sound there and puts itself back, idle, at startPos.
class CoinToUi final : public Component {
public:
  float SpinSpeed = 360.f;
  vec3 endPos{0.f};
  vec3 startPos{0.f};
  Ref<AudioSource> chestAudioSource;
  ClipRef chestSfx;

  void reflect(Reflector& r) override;
  void onFrame() override;

  void PlaySound();

  static constexpr float flightSpeed() { return 12.f; }

private:
  float speed = flightSpeed();
};

}  // namespace egg
