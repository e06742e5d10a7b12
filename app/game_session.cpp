#include "app/game_session.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "game/game_components.hpp"
#include "platform/core/class_fields.hpp"
#include "platform/core/log.hpp"
#include "platform/core/printable.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/net/platform_web_service.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/render_world.hpp"
#include "platform/store/data_folder.hpp"
#include "platform/store/preference_store.hpp"

namespace egg {

std::string builtInAssetFolder() {
#ifdef EGGSPIRE_ASSET_DIR
  return EGGSPIRE_ASSET_DIR;
#else
  return "assets";
#endif
}

GameSession::GameSession(const Setup& setup)
    : settings(resolveSettings(setup.settings, setup.dataFolder, setup.headless)),
      dataFolder_(settings.dataFolder),
      assetFolder_(setup.assetFolder.empty() ? builtInAssetFolder() : setup.assetFolder) {
  std::string error;
  if (!ensureFolder(dataFolder_, &error)) throw std::runtime_error(error);
  folderLock_ = DataFolderLock::take(dataFolder_, &error);
  if (!folderLock_) throw std::runtime_error(error);
  Log::instance().clearKept();
  const std::string logPath = dataFolder_ + "/eggspire.log";
  // The game runs on without its log file, but says so: the lines still reach standard error.
  if (std::string why; !Log::instance().openFile(logPath, &why))
    logLine("cannot write the log file " + printable(logPath) + ": " + why + "; logging to standard error only");
  // Said once the log file is open, so the player finds it there.
  for (size_t from = 0; from < settings.notice.size();) {
    const size_t end = std::min(settings.notice.find('\n', from), settings.notice.size());
    logLine(std::string_view(settings.notice).substr(from, end - from));
    from = end + 1;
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
  prefs_.reset();                      // its last try to write changes held in memory reaches the log file
  ClassFields::instance().resetAll();  // no handle may outlive the objects it points at
  Log::instance().closeFile();
}

std::string GameSession::scenePath(const std::string& name) const { return assetFolder_ + "/scenes/" + name + ".json"; }

}  // namespace egg
