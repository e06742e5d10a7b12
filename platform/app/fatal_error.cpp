/*
 * Logs the message before trying the box, so it is on record even where no box can be shown.
 */
#include "platform/app/fatal_error.hpp"

#include <SDL2/SDL.h>

#include "platform/core/log.hpp"

namespace egg {

bool reportFatalError(const std::string& message) {
  logLine("eggspire: " + message);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Eggspire", message.c_str(), nullptr) == 0) return true;
  logLine(std::string("(the message box could not be shown: ") + SDL_GetError() + ")");
  return false;
}

}  // namespace egg
