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
  if (key == "jsonLink") return &layer.jsonLink;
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
  if (key == "jsonLink") {
    // Empty is allowed: the request is not made.
    if (v.empty()) return {};
    const bool web = (v.rfind("https://", 0) == 0 && v.size() > 8) || (v.rfind("http://", 0) == 0 && v.size() > 7);
    if (!web) return shown + " is not a web address (http:// or https://...)";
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
  if (l.jsonLink) jsonLink = *l.jsonLink;
  if (l.dataFolder) dataFolder = *l.dataFolder;
}

SettingsLayer readSettingsFile(const std::string& path, bool allowDataFolder, std::vector<std::string>* problems) {
  const std::string where = "settings file '" + printable(path) + "'";
  // Without a list to collect into, the first problem stops the read.
  auto fault = [&](const std::string& problem, const char* outcome = "the default is used") {
    if (!problems) throw SettingsError(where + ": " + problem);
    problems->push_back(where + ": " + problem + "; " + outcome);
  };
  std::string text;
  std::string why;
  if (readRegularFile(path, Settings::kMaxFileBytes, text, &why) != RegularFileRead::Ok) {
    fault("cannot be read: " + why, "the file is ignored");
    return {};
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // A syntax error or a number beyond the range of a double. The parser quotes the bytes it
    // stopped at, whatever they are.
    fault("not valid JSON: " + printable(e.what()), "the file is ignored");
    return {};
  }
  if (!j.is_object()) {
    fault("expected a JSON object of settings", "the file is ignored");
    return {};
  }
  SettingsLayer layer;
  for (auto& [key, value] : j.items()) {
    std::optional<std::string>* slot = slotOf(layer, key);
    if (!slot) {
      fault("unknown key '" + printable(key) +
            "' (known: adGameId, probeHost, storePackage, webPage, jsonLink, dataFolder)");
      continue;
    }
    if (key == "dataFolder" && !allowDataFolder) {
      fault("key 'dataFolder' cannot be set inside the data folder itself");
      continue;
    }
    if (!value.is_string()) {
      fault("key '" + key + "' must be a text value");
      continue;
    }
    std::string v = value.get<std::string>();
    if (std::string bad = settingsValueProblem(key, v); !bad.empty()) {
      fault("key '" + key + "': " + bad);
      continue;
    }
    *slot = std::move(v);
  }
  return layer;
}

Settings resolveSettings(const SettingsFlags& flags, const std::string& dataFolderFlag, bool headless) {
  Settings s;
  if (headless) {
    s.probeHost.clear();
    s.jsonLink.clear();
  }
  SettingsLayer named;
  if (!flags.file.empty()) named = readSettingsFile(flags.file, true);
  bool perUser = false;
  if (!dataFolderFlag.empty()) {
    s.dataFolder = dataFolderFlag;
  } else if (named.dataFolder) {
    s.dataFolder = *named.dataFolder;
  } else {
    std::string why;
    s.dataFolder = defaultDataFolder(&why);
    if (s.dataFolder.empty()) throw SettingsError(why);
    perUser = true;
  }

  // The player's own files: anything at all under the name is read, so that a folder or a FIFO
  // there is reported. The player never named them, so a fault costs only the faulty values.
  auto readOwn = [&](const std::string& folder) {
    const std::string own = folder + "/" + Settings::kFileName;
    struct stat info {};
    if (::stat(own.c_str(), &info) != 0) return;
    std::vector<std::string> problems;
    SettingsLayer layer = readSettingsFile(own, false, &problems);
    for (const std::string& p : problems) s.notice += (s.notice.empty() ? "" : "\n") + p;
    // The player's own file configures the played game; a headless run names its host itself.
    if (headless) {
      layer.probeHost.reset();
      layer.jsonLink.reset();
    }
    s.apply(layer);
  };
  // A named data folder keeps everything of the game's in it; the per-user one follows the
  // desktop's layout, with the older settings.json beside the data still read under the new one.
  readOwn(s.dataFolder);
  s.logFolder = s.dataFolder;
  if (perUser) {
    if (const std::string config = userConfigFolder(); !config.empty() && config != s.dataFolder) readOwn(config);
    if (std::string state = userStateFolder(); !state.empty()) s.logFolder = std::move(state);
  }
  named.dataFolder.reset();
  s.apply(named);
  SettingsLayer values = flags.values;
  values.dataFolder.reset();
  s.apply(values);
  return s;
}

}  // namespace egg
