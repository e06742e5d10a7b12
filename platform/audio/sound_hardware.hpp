#pragma once

namespace egg {

// The SDL audio driver to ask for first: null for SDL's own choice, "dummy" when this machine
// plainly has no way to play sound (no sound server socket, no ALSA card). Probing the real
// drivers on such a machine costs a tenth of a second of start-up for nothing. A driver named in
// SDL_AUDIODRIVER is always left to SDL.
const char* preferredSdlAudioDriver();

}  // namespace egg
