#include "platform/store/data_folder.hpp"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/printable.hpp"

namespace egg {

namespace {
// The XDG rules ignore relative values: they would depend on the folder the game started in.
const char* absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? v : nullptr;
}

std::string homeFolder() {
  if (const char* home = absoluteEnv("HOME")) return home;
  // Started with a cleared environment (a service, `env -i`): the system still knows the user.
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

std::string xdgFolder(const char* variable, const char* belowHome) {
  if (const char* base = absoluteEnv(variable)) return std::string(base) + "/eggspire";
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + belowHome + "/eggspire";
}
}  // namespace

std::string defaultDataFolder(std::string* why) {
  // SDL's rule is the same where both variables are sane; it takes a relative or empty
  // XDG_DATA_HOME as it stands and knows no password database, so those cases stay here.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (absoluteEnv("XDG_DATA_HOME") || (!xdg && absoluteEnv("HOME"))) {
    if (char* pref = SDL_GetPrefPath(nullptr, "eggspire")) {
      std::string folder = pref;
      SDL_free(pref);
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      return folder;
    }
  }
  std::string folder = xdgFolder("XDG_DATA_HOME", "/.local/share");
  if (folder.empty() && why)
    *why =
        "no per-user data folder: neither XDG_DATA_HOME nor HOME is set and the user has no home folder; "
        "name one with --data-dir";
  return folder;
}

std::string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string userStateFolder() { return xdgFolder("XDG_STATE_HOME", "/.local/state"); }

bool ensureFolder(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot create data folder \"" + printable(path) + "\": " + why;
    return false;
  };
  if (path.empty()) return fail("the path is empty");
  std::error_code ec;
  // Each missing level made 0700, as the XDG rules ask: the log and the save data are the user's
  // alone, whatever the umask lets others read.
  std::vector<fs::path> missing;
  for (fs::path p = path; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  ec.clear();  // a missing level answers the look with an error of its own
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      ec = std::error_code(errno, std::generic_category());
      break;
    }
  }
  // An existing non-folder needs no making and is no folder: ask directly.
  if (fs::is_directory(path)) return true;
  if (ec) return fail(ec.message());
  return fail("it exists and is not a folder");
}

std::unique_ptr<DataFolderLock> DataFolderLock::take(const std::string& folder, std::string* error) {
  const int fd = ::open((folder + "/eggspire.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
  // flock, not fcntl: its lock belongs to the open file, so it also holds against a second
  // session in the same process, and it goes with the process however that ends.
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    if (!busy) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
    if (error) *error = "another copy of Eggspire is using " + folder;
    return nullptr;
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor of the file releases the lock
}

}  // namespace egg
