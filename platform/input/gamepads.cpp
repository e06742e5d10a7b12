#include "platform/input/gamepads.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace egg {

Gamepads::~Gamepads() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

bool Gamepads::handle(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // The event names a device index; the same pad may be announced twice (at start and by a hint).
    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
      if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end())
        pads_.push_back(pad);
      else
        SDL_GameControllerClose(pad);  // the second open only took another reference
    }
    return true;
  }
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    // Here `which` is the instance id of the pad that went.
    auto gone = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which;
    });
    if (gone != pads_.end()) {
      SDL_GameControllerClose(*gone);
      pads_.erase(gone);
    }
    return true;
  }
  return false;
}

}  // namespace egg
