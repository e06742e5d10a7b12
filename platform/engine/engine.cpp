#include "platform/engine/engine.hpp"

#include "platform/ads/null_ad_service.hpp"
#include "platform/app/open_url.hpp"
#include "platform/app/settings.hpp"
#include "platform/net/null_web_service.hpp"
#include "platform/store/preference_store.hpp"

namespace egg {

struct Engine::StandIns {
  std::unique_ptr<PreferenceStore> prefs = PreferenceStore::openInMemory();
  NullWebService web;
  // An engine on its own reaches no host, as a headless run does not.
  Settings settings = [] {
    Settings s;
    s.probeHost.clear();
    s.jsonLink.clear();
    return s;
  }();
  NullAdService ads;
  AddressOpener addresses{false};
};

Engine::Engine()
    : standIns_(std::make_unique<StandIns>()),
      prefs_(standIns_->prefs.get()),
      web_(&standIns_->web),
      settings_(&standIns_->settings),
      ads_(&standIns_->ads),
      addresses_(&standIns_->addresses) {
  Services& s = scene.services();
  s.provide<Engine>(this);
  s.provide<Mixer>(&mixer);
  s.provide<Random>(&random);
  s.provide<InputState>(&input);
  s.provide<QualityLevels>(&quality);
  scene.setTemplateFactory(&templates_);
}

Engine& Component::engine() const { return scene().services().get<Engine>(); }

Engine::~Engine() {
  // Routine frames may refer to components: end them before the objects go.
  routines.clear();
  scene.clearForLoad(true);
  scene.collectDestroyed();
}

void Engine::sendToBackground() {
  scene.sendBackground();
  prefs().flush();
}

void Engine::quit() {
  if (!quitDone_) {
    quitDone_ = true;
    scene.sendQuit();
  }
  app.quit();
  prefs().flush();
}

}  // namespace egg
