/*
 * Opens an SDL output that pulls stereo floats from the mixer, trying the preferred driver and
 * then the dummy one. open() makes each attempt through openWith() and starts the device once one
 * succeeds; SDL then calls callback() on its audio thread, which renders and counts frames. The
 * caller's flag stays false while the device lives and turns true in the destructor.
 */
#include "platform/audio/sdl_audio_device.hpp"

#include <SDL2/SDL.h>

#include "platform/audio/sound_hardware.hpp"
#include "platform/core/log.hpp"

namespace egg {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(Mixer& mixer, bool& mixerFollowsFrames) {
  std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice(mixer, mixerFollowsFrames));
  std::string first, second;
  if (!d->openWith(preferredSdlAudioDriver(), &first)) {
    if (!d->openWith("dummy", &second)) {
      logLine("no sound: " + first + "; the dummy driver failed too: " + second);
      return nullptr;
    }
    logLine("no sound device (" + first + "); sounds play silently on the dummy driver");
  }
  // SDL opens a device paused, so the flag drops before the first callback; unpausing first would
  // let two clocks move the mixer.
  mixerFollowsFrames = false;
  SDL_PauseAudioDevice(d->device_, 0);
  return d;
}

bool SdlAudioDevice::openWith(const char* driver, std::string* error) {
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  // A null driver leaves the hint alone. It has to be set before the subsystem starts, which is
  // when SDL reads it.
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("cannot start audio: ") + SDL_GetError();
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 23 ms: short enough for a jump to sound with its tap
  want.callback = &SdlAudioDevice::callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the hardware wants, the mixer sees its own format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    *error = std::string("cannot open the sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "?";
  rate_ = have.freq;
  return true;
}

SdlAudioDevice::~SdlAudioDevice() {
  // Closing waits for a callback under way, so the mixer is never touched after this.
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Set after the close, when no callback can still be rendering. A failed open() passes here too,
  // as its object is dropped.
  mixerFollowsFrames_ = true;
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int bytes) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  // A frame is two floats, 8 bytes: a buffer of 8192 bytes holds 1024 frames.
  const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  d->mixer_.render(reinterpret_cast<float*>(stream), frames);
  d->frames_.fetch_add(frames, std::memory_order_relaxed);
}

uint64_t SdlAudioDevice::framesRendered() const { return frames_.load(std::memory_order_relaxed); }

}  // namespace egg
