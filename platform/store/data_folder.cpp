#include "platform/store/data_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/printable.hpp"

namespace egg {

namespace {
// The XDG rules ignore relative values: they would depend on the folder the game started in.
const char* absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? v : nullptr;
}
}  // namespace

std::string defaultDataFolder() {
  if (const char* xdg = absoluteEnv("XDG_DATA_HOME")) return std::string(xdg) + "/eggspire";
  if (const char* home = absoluteEnv("HOME")) return std::string(home) + "/.local/share/eggspire";
  return "./eggspire-data";
}

bool ensureFolder(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot create data folder \"" + printable(path) + "\": " + why;
    return false;
  };
  if (path.empty()) return fail("the path is empty");
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories reports an existing non-folder inconsistently across versions; ask directly.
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
