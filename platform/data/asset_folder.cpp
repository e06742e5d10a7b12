#include "platform/data/asset_folder.hpp"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <vector>

#ifndef EGGSPIRE_DATA_FROM_BIN
#define EGGSPIRE_DATA_FROM_BIN "../share/eggspire"
#endif

namespace egg {

namespace {
bool isFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string findBuiltIn() {
  char* base = SDL_GetBasePath();
  if (!base) return "assets";
  const std::string exe = base;  // ends in a slash
  SDL_free(base);
  const std::vector<std::string> candidates = {exe + "assets", exe + EGGSPIRE_DATA_FROM_BIN};
  for (const std::string& folder : candidates)
    if (isFile(folder + "/scenes/game.json")) return folder;
  // Neither: the installed layout is named, so the error a missing scene gives points there.
  return candidates.back();
}
}  // namespace

std::string builtInAssetFolder() {
  static const std::string folder = findBuiltIn();
  return folder;
}

std::string assetPath(const std::string& folder, const std::string& relative) {
  if (!folder.empty() && isFile(folder + "/" + relative)) return folder + "/" + relative;
  return builtInAssetFolder() + "/" + relative;
}

}  // namespace egg
