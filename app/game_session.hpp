#pragma once
#include <memory>
#include <string>

#include "platform/app/open_url.hpp"
#include "platform/app/settings.hpp"
#include "platform/data/asset_folder.hpp"  // builtInAssetFolder, for the session's callers
#include "platform/engine/engine.hpp"
#include "platform/engine/local_ad_service.hpp"
#include "platform/ui/text_catalogue.hpp"

namespace egg {

class DataFolderLock;
class PreferenceStore;
class RenderWorld;
class PhysicsWorld;
class WebService;

// One launch of the game: the data folder with its preference store and log file, the
// registered components, and the first scene loaded. The windowed game, the headless runner
// and the tests all start the game through this.
class GameSession {
public:
  struct Setup {
    std::string dataFolder;   // empty: the per-user data folder
    std::string assetFolder;  // empty: the assets the game was built with
    std::string scene = "game";
    unsigned long long seed = 1;
    bool headless = true;
    SettingsFlags settings;                // the command line's settings file and values
    AdScript adScript = AdScript::Player;  // headless runs script how advertisements end
    std::string commitLog;                 // empty: no commit log
    // A catalogue in assets/lang; empty: the system's preferred language when there is a
    // catalogue for it, else English (headless: English, so runs read the same everywhere).
    std::string language;
  };

  // Throws std::runtime_error (a SceneError for scene data) with a message for the player.
  explicit GameSession(const Setup& setup);
  ~GameSession();

  Engine& engine() { return *engine_; }
  PreferenceStore& prefs() { return *prefs_; }
  const std::string& dataFolder() const { return dataFolder_; }
  std::string scenePath(const std::string& name) const;
  LocalAdService& ads() { return *ads_; }
  AddressOpener& addresses() { return *addresses_; }
  const TextCatalogue& words() const { return words_; }

  // Resolved at launch (built-in defaults, files, flags); the game reads it as engine.settings().
  Settings settings;

private:
  void wireServices();
  void loadWords(const Setup& setup);

  std::string dataFolder_;
  std::string assetFolder_;
  bool commitLogOpened_ = false;
  std::unique_ptr<DataFolderLock> folderLock_;  // released last, once everything is written
  TextCatalogue words_;                         // what the scene's texts read in the chosen language
  // The services wired into the engine outlive it; its worlds live in its scene and go first.
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<AddressOpener> addresses_;
  std::unique_ptr<WebService> web_;
  std::unique_ptr<LocalAdService> ads_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<RenderWorld> render_;
};

}  // namespace egg
