#pragma once
#include "platform/audio/clip_ref.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/component.hpp"

namespace egg {

// A sound source as the game sees it: one main clip plus layered one-shots, on the engine's mixer.
class AudioSource final : public Component {
public:
  ClipRef clip;
  bool loop = false;
  bool playOnAwake = false;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;

  void play();
  void playOneShot(const ClipRef& c, float volumeScale = 1.f);
  void stop();
  bool isPlaying() const;
  float volume() const;
  void setVolume(float v);
  float pitch() const;
  void setPitch(float p);
  SourceId id() const { return id_; }

private:
  Mixer& mixer() const;
  SourceId source();
  SourceId id_ = kNoSource;
  float startVolume_ = 1.f;
  // What this source last handed the mixer, which changes a volume only when told to: many
  // components set theirs every frame, most often to what it already is.
  float volumeSet_ = 1.f;
  float startPitch_ = 1.f;
};

}  // namespace egg
