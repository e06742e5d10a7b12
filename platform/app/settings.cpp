#include "platform/app/settings.hpp"

#include <sys/stat.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/printable.hpp"
#include "platform/store/data_folder.hpp"
#include "platform/store/regular_file.hpp"

namespace egg {

namespace {

bool hasControlOrSpace(const std::string& v) {
  for (unsigned char c : v)
    if (c <= ' ' || c == 0x7F) return true;
  return false;
}

std::optional<std::string>* slotOf(SettingsLayer& layer, const std::string& key) {
  if (key == "adGameId") return &layer.adGameId;
  if (key == "probeHost") return &layer.probeHost;
  if (key == "storePackage") return &layer.storePackage;
  if (key == "webPage") return &layer.webPage;
  if (key == "dataFolder") return &layer.dataFolder;
  return nullptr;
}

}  // namespace

std::string settingsValueProblem(const std::string& key, const std::string& v) {
  const std::string shown = "'" + printable(v) + "'";
  if (key == "adGameId") {
    for (unsigned char c : v)
      if (c < ' ' || c == 0x7F) return shown + " holds a control character";
    return {};
  }
  if (key == "probeHost") {
    // Empty is allowed: no probe is sent and the game reads as offline.
    if (hasControlOrSpace(v)) return shown + " holds a space or a control character";
    if (v.find("://") != std::string::npos)
      return shown + " has a scheme; give the host alone, like example.com or 127.0.0.1:8080";
    return {};
  }
  if (key == "storePackage") {
    // It goes into an app-store address unencoded, so only a package name's own characters pass.
    if (v.empty()) return "the package identifier is empty";
    for (unsigned char c : v)
      if (!std::isalnum(c) && c != '.' && c != '_') return shown + " is not a package identifier like com.maker.game";
    return {};
  }
  if (key == "webPage") {
    if (v.rfind("https://", 0) != 0 || v.size() <= 8) return shown + " is not a secure web address (https://...)";
    if (hasControlOrSpace(v)) return shown + " holds a space or a control character";
    return {};
  }
  if (key == "dataFolder") {
    if (v.empty()) return "the folder is empty";
    if (hasControlCharacter(v)) return shown + " holds a control character";
    return {};
  }
  return "unknown setting";
}

void Settings::apply(const SettingsLayer& l) {
  if (l.adGameId) adGameId = *l.adGameId;
  if (l.probeHost) probeHost = *l.probeHost;
  if (l.storePackage) storePackage = *l.storePackage;
  if (l.webPage) webPage = *l.webPage;
  if (l.dataFolder) dataFolder = *l.dataFolder;
}

SettingsLayer readSettingsFile(const std::string& path, bool allowDataFolder) {
  const std::string where = "settings file '" + printable(path) + "'";
  std::string text;
  std::string why;
  if (readRegularFile(path, Settings::kMaxFileBytes, text, &why) != RegularFileRead::Ok)
    throw SettingsError(where + ": cannot be read: " + why);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw SettingsError(where + ": not valid JSON: " + e.what());
  }
  if (!j.is_object()) throw SettingsError(where + ": expected a JSON object of settings");
  SettingsLayer layer;
  for (auto& [key, value] : j.items()) {
    std::optional<std::string>* slot = slotOf(layer, key);
    if (!slot)
      throw SettingsError(where + ": unknown key '" + printable(key) +
                          "' (known: adGameId, probeHost, storePackage, webPage, dataFolder)");
    if (key == "dataFolder" && !allowDataFolder)
      throw SettingsError(where + ": key 'dataFolder' cannot be set inside the data folder itself");
    if (!value.is_string()) throw SettingsError(where + ": key '" + key + "' must be a text value");
    std::string v = value.get<std::string>();
    if (std::string why = settingsValueProblem(key, v); !why.empty())
      throw SettingsError(where + ": key '" + key + "': " + why);
    *slot = std::move(v);
  }
  return layer;
}

Settings resolveSettings(const SettingsFlags& flags, const std::string& dataFolderFlag, bool headless) {
  Settings s;
  if (headless) s.probeHost.clear();
  SettingsLayer named;
  if (!flags.file.empty()) named = readSettingsFile(flags.file, true);
  if (!dataFolderFlag.empty())
    s.dataFolder = dataFolderFlag;
  else if (named.dataFolder)
    s.dataFolder = *named.dataFolder;
  else
    s.dataFolder = defaultDataFolder();

  const std::string own = s.dataFolder + "/" + Settings::kFileName;
  // Anything at all under the name is read, so that a folder or a FIFO there is reported.
  struct stat info {};
  if (::stat(own.c_str(), &info) == 0) {
    SettingsLayer inFolder = readSettingsFile(own, false);
    // The player's own file configures the played game; a headless run names its host itself.
    if (headless) inFolder.probeHost.reset();
    s.apply(inFolder);
  }
  named.dataFolder.reset();
  s.apply(named);
  SettingsLayer values = flags.values;
  values.dataFolder.reset();
  s.apply(values);
  return s;
}

}  // namespace egg
