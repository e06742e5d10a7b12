#include "platform/app/preferred_languages.hpp"

#include <SDL2/SDL.h>

namespace egg {

std::vector<std::string> preferredLanguages() {
  std::vector<std::string> out;
  // SDL reads the desktop's list (LANGUAGE, LC_ALL, LC_MESSAGES, LANG on Linux; the browser's on the web).
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* l = locales; l->language; ++l)
      out.push_back(l->country ? std::string(l->language) + "_" + l->country : std::string(l->language));
    SDL_free(locales);
  }
  return out;
}

}  // namespace egg
