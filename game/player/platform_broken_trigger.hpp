#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

// A platform that breaks the moment the egg lands on it: the egg drops through, the fragments
// fall and the platform is gone `lifetime` seconds later.
class PlatformBrokenTrigger final : public Component {
public:
  float lifetime = 1.f;      // seconds
  ObjectRef brokenPlatform;  // the fragments, off until the platform breaks
  Ref<AudioSource> platformAudioSource;
  ClipRef platformSfx;

  void reflect(Reflector& r) override;
  void onFrame() override;
  void onCollisionEnter(const Collision& contact) override;

  void Fall();
};

}  // namespace egg
