#include "platform/store/data_folder.hpp"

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

}  // namespace egg
