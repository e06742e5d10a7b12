#pragma once
#include <string>

namespace egg {

// The per-user folder for preferences, the save file and the log:
// $XDG_DATA_HOME/eggspire, else $HOME/.local/share/eggspire, else ./eggspire-data.
std::string defaultDataFolder();

// Creates `path` and any missing parents. False (with a message naming the path) when it
// cannot be created or exists as something other than a folder.
bool ensureFolder(const std::string& path, std::string* error);

}  // namespace egg
