/*
 * Passes the caller's elapsed seconds to the mixer, which advances its voices.
 */
#include "platform/audio/null_audio_device.hpp"

namespace egg {

void NullAudioDevice::update(double unscaledSeconds) { mixer_.advance(unscaledSeconds); }

}  // namespace egg
