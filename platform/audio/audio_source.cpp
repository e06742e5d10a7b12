#include "platform/audio/audio_source.hpp"

#include "platform/app/engine.hpp"

namespace egg {

void AudioSource::reflect(Reflector& r) {
  r.field("clip", clip);
  r.field("loop", loop);
  r.field("playOnAwake", playOnAwake);
  r.field("volume", startVolume_);
  r.field("pitch", startPitch_);
}

Mixer& AudioSource::mixer() const { return engine().mixer; }

void AudioSource::onCreate() {
  id_ = mixer().createSource();
  mixer().setVolume(id_, startVolume_);
  mixer().setPitch(id_, startPitch_);
  if (playOnAwake) play();
}

void AudioSource::onDestroy() {
  if (id_ != kNoSource) mixer().destroySource(id_);
  id_ = kNoSource;
}

void AudioSource::play() {
  if (id_ == kNoSource) onCreate();
  mixer().play(id_, clip.clip, loop);
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
  if (id_ == kNoSource) onCreate();
  mixer().playOneShot(id_, c.clip, volumeScale);
}

void AudioSource::stop() { mixer().stop(id_); }
bool AudioSource::isPlaying() const { return mixer().isPlaying(id_); }
float AudioSource::volume() const { return id_ == kNoSource ? startVolume_ : mixer().volume(id_); }
void AudioSource::setVolume(float v) {
  startVolume_ = v;
  mixer().setVolume(id_, v);
}
float AudioSource::pitch() const { return id_ == kNoSource ? startPitch_ : mixer().pitch(id_); }
void AudioSource::setPitch(float p) {
  startPitch_ = p;
  mixer().setPitch(id_, p);
}

}  // namespace egg
