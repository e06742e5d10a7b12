// Fuzzes settings.json: the bytes are written to a file and read as the --settings file (the
// first problem stops it) and as the data folder's own (every problem listed, the good values
// kept). Both readings must agree, and every value let through must pass the value check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/app/settings.hpp"

namespace {

using Slot = std::optional<std::string> egg::SettingsLayer::*;
constexpr struct {
  const char* key;
  Slot slot;
} kSlots[] = {{"adGameId", &egg::SettingsLayer::adGameId},
              {"probeHost", &egg::SettingsLayer::probeHost},
              {"storePackage", &egg::SettingsLayer::storePackage},
              {"webPage", &egg::SettingsLayer::webPage},
              {"dataFolder", &egg::SettingsLayer::dataFolder}};

void checkValues(const egg::SettingsLayer& layer, bool allowDataFolder) {
  for (const auto& [key, slot] : kSlots) {
    const std::optional<std::string>& v = layer.*slot;
    if (v && !egg::settingsValueProblem(key, *v).empty()) std::abort();
  }
  if (!allowDataFolder && layer.dataFolder) std::abort();
}

bool sameValues(const egg::SettingsLayer& a, const egg::SettingsLayer& b) {
  for (const auto& entry : kSlots)
    if (a.*entry.slot != b.*entry.slot) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  egg::fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = egg::fuzz::scratch().write(egg::Settings::kFileName,
                                                      std::string_view(reinterpret_cast<const char*>(data), size));
  for (const bool allowDataFolder : {true, false}) {
    std::optional<egg::SettingsLayer> strict;
    try {
      strict = egg::readSettingsFile(path, allowDataFolder);
      checkValues(*strict, allowDataFolder);
    } catch (const egg::SettingsError& e) {
      egg::fuzz::checkMessage(e.what());
    }
    std::vector<std::string> problems;
    const egg::SettingsLayer lenient = egg::readSettingsFile(path, allowDataFolder, &problems);
    checkValues(lenient, allowDataFolder);
    for (const std::string& p : problems) egg::fuzz::checkMessage(p);
    // The strict reading fails exactly when the lenient one finds a problem, and otherwise both
    // keep the same values.
    if (strict.has_value() == !problems.empty()) std::abort();
    if (strict && !sameValues(*strict, lenient)) std::abort();
  }
  egg::fuzz::checkAndClearLog();
  return 0;
}
