#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/mixer.hpp"

namespace egg {

// Sound through SDL: the device's callback pulls stereo from the mixer on SDL's audio thread.
// A machine whose default device cannot be opened gets SDL's dummy driver, which still pulls at
// the real rate, so sounds end on time even where nobody hears them. While a device runs,
// `mixerFollowsFrames` is false: the engine stops moving the mixer from the frames.
class SdlAudioDevice final : public AudioDevice {
public:
  // Null (with the reason logged) only when not even the dummy driver opens.
  static std::unique_ptr<SdlAudioDevice> open(Mixer& mixer, bool& mixerFollowsFrames);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void update(double) override {}  // the callback keeps its own time
  const std::string& driver() const { return driver_; }
  int sampleRate() const { return rate_; }
  // Stereo frames handed to SDL so far.
  uint64_t framesRendered() const;

private:
  SdlAudioDevice(Mixer& mixer, bool& mixerFollowsFrames) : mixer_(mixer), mixerFollowsFrames_(mixerFollowsFrames) {}
  static void callback(void* self, uint8_t* stream, int bytes);
  bool openWith(const char* driverOrNull, std::string* error);

  Mixer& mixer_;
  bool& mixerFollowsFrames_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  std::string driver_;
  int rate_ = 0;
  std::atomic<uint64_t> frames_{0};
};

}  // namespace egg
