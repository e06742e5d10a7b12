#pragma once
#include "platform/audio/audio_device.hpp"
#include "platform/audio/mixer.hpp"

namespace egg {

// The headless device: no sound reaches anyone, but voices still play out on the run's virtual
// clock, so is-playing ends when a sound would have ended.
class NullAudioDevice final : public AudioDevice {
public:
  explicit NullAudioDevice(Mixer& mixer) : mixer_(mixer) {}

  void update(double unscaledSeconds) override;
  Mixer& mixer() { return mixer_; }

private:
  Mixer& mixer_;
};

}  // namespace egg
