#include "app/game_session.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "game/game_components.hpp"
#include "platform/app/preferred_languages.hpp"
#include "platform/core/class_fields.hpp"
#include "platform/core/log.hpp"
#include "platform/core/printable.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/data/asset_reader.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/net/platform_web_service.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/render_world.hpp"
#include "platform/store/commit_log.hpp"
#include "platform/store/data_folder.hpp"
#include "platform/store/preference_store.hpp"

namespace egg {

GameSession::GameSession(const Setup& setup)
    : settings(resolveSettings(setup.settings, setup.dataFolder, setup.headless)),
      dataFolder_(settings.dataFolder),
      assetFolder_(setup.assetFolder.empty() ? builtInAssetFolder() : setup.assetFolder) {
  std::string error;
  if (!ensureFolder(dataFolder_, &error)) throw std::runtime_error(error);
  folderLock_ = DataFolderLock::take(dataFolder_, &error);
  if (!folderLock_) throw std::runtime_error(error);
  Log::instance().clearKept();
  const std::string logPath = settings.logFolder + "/eggspire.log";
  // The game runs on without its log file, but says so: the lines still reach standard error.
  if (std::string why; !ensureFolder(settings.logFolder, &why) || !Log::instance().openFile(logPath, &why))
    logLine("cannot write the log file " + printable(logPath) + ": " + why + "; logging to standard error only");
  // Said once the log file is open, so the player finds it there.
  for (size_t from = 0; from < settings.notice.size();) {
    const size_t end = std::min(settings.notice.find('\n', from), settings.notice.size());
    logLine(std::string_view(settings.notice).substr(from, end - from));
    from = end + 1;
  }
  if (!setup.commitLog.empty()) {
    if (std::string why; !CommitLog::instance().open(setup.commitLog, &why))
      throw std::runtime_error("--commit-log: cannot write '" + printable(setup.commitLog) + "': " + why);
    commitLogOpened_ = true;
  }
  prefs_ = PreferenceStore::open(dataFolder_ + "/preferences.db");

  registerGameComponents();
  // Class-wide fields start every launch at their launch values, as a fresh process would.
  ClassFields::instance().resetAll();

  engine_ = std::make_unique<Engine>();
  engine_->random.reseed(setup.seed);
  engine_->dataFolder = dataFolder_;
  physics_ = std::make_unique<PhysicsWorld>(engine_->scene);
  auto web = std::make_unique<PlatformWebService>();
  // Headless runs send nothing to addresses from scene data.
  web->useSceneAddresses = !setup.headless;
  web_ = std::move(web);
  addresses_ = std::make_unique<AddressOpener>(!setup.headless);
  ads_ = std::make_unique<LocalAdService>(*engine_, setup.adScript);
  wireServices();
  loadWords(setup);
  render_ = std::make_unique<RenderWorld>(engine_->scene);
  engine_->renderPhase = [this](Engine&) { render_->afterLateFrame(); };
  loadSceneFile(*engine_, scenePath(setup.scene));
}

// Every real service the game reaches through the engine, in one place; whatever is left out
// stays the engine's own stand-in.
void GameSession::wireServices() {
  engine_->wirePrefs(*prefs_);
  engine_->wireWeb(*web_);
  engine_->wireSettings(settings);
  engine_->wireAds(*ads_);
  engine_->wireAddresses(*addresses_);
}

GameSession::~GameSession() {
  // Renderers leave the render world as their objects go, so the scene goes first.
  if (engine_) {
    engine_->routines.clear();
    engine_->scene.clearForLoad(true);
    engine_->scene.collectDestroyed();
  }
  render_.reset();
  physics_.reset();
  engine_.reset();
  ads_.reset();  // its loads hold web requests
  web_.reset();
  prefs_.reset();  // its last try to write changes held in memory reaches the log file
  if (commitLogOpened_) CommitLog::instance().close();
  ClassFields::instance().resetAll();  // no handle may outlive the objects it points at
  Log::instance().closeFile();
}

void GameSession::loadWords(const Setup& setup) {
  // An --assets folder may bring languages of its own beside the shipped ones.
  std::vector<std::string> available;
  std::error_code ec;
  for (const std::string& folder : {assetFolder_ + "/lang", builtInAssetFolder() + "/lang"})
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.path().extension() == ".json" &&
          std::find(available.begin(), available.end(), entry.path().stem().string()) == available.end())
        available.push_back(entry.path().stem().string());
  std::string language = setup.language;
  if (language.empty())
    language = setup.headless ? TextCatalogue::kEnglish : TextCatalogue::choose(preferredLanguages(), available);
  if (language != TextCatalogue::kEnglish) {
    const std::string path = assetPath(assetFolder_, "lang/" + language + ".json");
    std::string text, why;
    if (!readAsset(path, text, &why, 1u << 20)) {
      std::string known;
      std::sort(available.begin(), available.end());
      for (const std::string& a : available) known += (known.empty() ? "" : ", ") + a;
      // Only a language named on the command line can be missing: a chosen one was found first.
      throw std::runtime_error("--lang " + printable(language) + ": no texts in " + printable(path) + " (" + why +
                               "; there are: " + known + ")");
    } else if (!words_.parse(language, text, &why))
      logLine(printable(path) + ": " + why + "; showing English");
    else
      logLine("texts in '" + language + "'");
  }
  engine_->scene.services().provide<TextCatalogue>(&words_);
}

std::string GameSession::scenePath(const std::string& name) const { return assetFolder_ + "/scenes/" + name + ".json"; }

}  // namespace egg
