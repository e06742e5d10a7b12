#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"

namespace egg {

// The sound of a press: every press that a button takes through the hit test plays the clip of
// `source` once on it, so the press follows that source's volume (the sound switch).
class UiClickSound final : public Component {
public:
  Ref<AudioSource> source;
  float volumeScale = 1.f;

  void reflect(Reflector& r) override {
    r.field("source", source, FieldRule::mustGive());
    r.field("volumeScale", volumeScale);
  }
  void buttonPressed() {
    if (source && isActiveAndEnabled()) source->playOneShot(source->clip, volumeScale);
  }
};

}  // namespace egg
