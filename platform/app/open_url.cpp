/*
 * Records each non-empty address before trying to open it, so one the device fails to open is
 * still in the list.
 */
#include "platform/app/open_url.hpp"

#include <SDL2/SDL.h>

#include "platform/core/log.hpp"

namespace egg {

bool AddressOpener::open(const std::string& address) {
  if (address.empty()) {
    logLine("no address to open");
    return false;
  }
  opened_.push_back(address);
  if (!forReal_) return true;
  if (SDL_OpenURL(address.c_str()) != 0) {
    logLine("cannot open " + address + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace egg
