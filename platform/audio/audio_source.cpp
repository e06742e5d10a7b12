#include "platform/audio/audio_source.hpp"

#include "platform/core/scene.hpp"

namespace egg {

void AudioSource::reflect(Reflector& r) {
  r.field("clip", clip);
  r.field("loop", loop);
  r.field("playOnAwake", playOnAwake);
  r.field("volume", startVolume_);
  r.field("pitch", startPitch_);
}

Mixer& AudioSource::mixer() const { return service<Mixer>(); }

// Other components may play a source before its own creation hook has run (scene order), so
// the mixer's source is made on first use.
SourceId AudioSource::source() {
  if (id_ == kNoSource) {
    id_ = mixer().createSource();
    mixer().setVolume(id_, startVolume_);
    volumeSet_ = startVolume_;
    mixer().setPitch(id_, startPitch_);
  }
  return id_;
}

void AudioSource::onCreate() {
  source();
  if (playOnAwake && !isPlaying()) play();
}

void AudioSource::onDestroy() {
  if (id_ != kNoSource) mixer().destroySource(id_);
  id_ = kNoSource;
}

void AudioSource::play() { mixer().play(source(), clip.clip, loop); }

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
  mixer().playOneShot(source(), c.clip, volumeScale);
}

void AudioSource::stop() { mixer().stop(id_); }
bool AudioSource::isPlaying() const { return mixer().isPlaying(id_); }
float AudioSource::volume() const { return id_ == kNoSource ? startVolume_ : mixer().volume(id_); }
void AudioSource::setVolume(float v) {
  startVolume_ = v;
  // A source made later takes startVolume_; a live one was last given volumeSet_.
  if (id_ == kNoSource || v == volumeSet_) return;
  mixer().setVolume(id_, v);
  volumeSet_ = v;
}
float AudioSource::pitch() const { return id_ == kNoSource ? startPitch_ : mixer().pitch(id_); }
void AudioSource::setPitch(float p) {
  startPitch_ = p;
  mixer().setPitch(id_, p);
}

}  // namespace egg
