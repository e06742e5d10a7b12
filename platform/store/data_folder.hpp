#pragma once
#include <memory>
#include <string>

namespace egg {

// The per-user folders, as the XDG rules lay them out (a relative variable is ignored, as they
// say), each ending in /eggspire:
// data, for preferences and the save file: SDL's pref path, $XDG_DATA_HOME/eggspire, else
//   $HOME/.local/share/eggspire;
// config, for settings.json: $XDG_CONFIG_HOME/eggspire, else $HOME/.config/eggspire;
// state, for the log: $XDG_STATE_HOME/eggspire, else $HOME/.local/state/eggspire.
// With no usable HOME the home folder is the user's entry in the password database. Empty, with
// `why` saying what is missing, when there is no home folder either.
std::string defaultDataFolder(std::string* why = nullptr);
std::string userConfigFolder();
std::string userStateFolder();

// Creates `path` and any missing parents. False (with a message naming the path) when it
// cannot be created or exists as something other than a folder.
bool ensureFolder(const std::string& path, std::string* error);

// An advisory lock on `eggspire.lock` in a data folder, held for a session's life: two copies
// of the game on one folder would each write their own coins over the other's.
class DataFolderLock {
public:
  // Null, with "another copy of Eggspire is using <folder>", while another holder has it. A
  // folder that takes no lock file (read-only) is not locked: nothing there can be written either.
  static std::unique_ptr<DataFolderLock> take(const std::string& folder, std::string* error);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace egg
