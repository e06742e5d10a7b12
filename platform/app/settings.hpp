#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace egg {

// A settings file or flag that cannot be used. The message names the file (or flag) and the key.
class SettingsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The values that live outside the scene data. Each layer below may give any of them; a value
// left out keeps the one from the layer underneath.
struct SettingsLayer {
  std::optional<std::string> adGameId;
  std::optional<std::string> probeHost;
  std::optional<std::string> storePackage;
  std::optional<std::string> webPage;
  std::optional<std::string> jsonLink;
  std::optional<std::string> dataFolder;
};

// What the command line says: a settings file of its own and single values over everything.
struct SettingsFlags {
  std::string file;      // --settings FILE; empty: none
  SettingsLayer values;  // --ad-game-id, --probe-host, --store-package, --web-page, --json-link (dataFolder unused)
};

struct Settings {
  static constexpr const char* kFileName = "settings.json";  // in the data folder and the config folder
  static constexpr size_t kMaxFileBytes = 1 << 20;           // a settings file is a few lines; more is refused unread

  std::string adGameId = "eggspire-android";              // the game's identifier at the ad service
  std::string probeHost = "example.com";                  // answers plain web requests; the connectivity probe
  std::string storePackage = "com.eggspire.game";         // the app's identifier in the app store
  std::string webPage = "https://eggspire.example.com/";  // the maker's web page
  // The one request of the JSON helper's component at start; empty: no request.
  std::string jsonLink = "https://eggspire.example.com/reward.json";
  std::string dataFolder;  // resolved: never empty after resolveSettings
  std::string logFolder;   // resolved: the named data folder, else the per-user state folder
  // What was wrong with the data folder's settings.json, one line per problem; empty when nothing was.
  std::string notice;

  void apply(const SettingsLayer& layer);
};

// Reads a settings file: a JSON object of text values under the keys adGameId, probeHost,
// storePackage, webPage, jsonLink and (outside the data folder) dataFolder. Throws SettingsError naming
// the file, and the key where one is at fault; a file that is no regular file (a folder, a FIFO,
// a device) or larger than kMaxFileBytes is refused without being read. Given `problems`, it
// throws nothing: each problem is added there and the layer keeps only the values that pass.
SettingsLayer readSettingsFile(const std::string& path, bool allowDataFolder,
                               std::vector<std::string>* problems = nullptr);

// Checks one value; empty when it is fine, otherwise why not (without the key's name).
std::string settingsValueProblem(const std::string& key, const std::string& value);

// Built-in defaults, then the data folder's settings.json, then (for the per-user data folder) the
// config folder's settings.json (faults in these two go to Settings::notice and leave the values
// below in place; they never throw), then the --settings file, then the flags. The data folder
// comes from the flag, else the --settings file, else the per-user folder; throws SettingsError
// when there is none.
// Headless runs reach no host on their own: the probe host and the JSON link start empty there,
// and only the --settings file or --probe-host and --json-link can name them.
Settings resolveSettings(const SettingsFlags& flags, const std::string& dataFolderFlag, bool headless);

}  // namespace egg
