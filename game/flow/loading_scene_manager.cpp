#include "game/flow/loading_scene_manager.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loading.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void LoadingSceneManager::reflect(Reflector& r) {
  r.field("sceneToLoad", sceneToLoad, FieldRule::mustGive());
  r.field("loadingBar", loadingBar, FieldRule::mustGive());
}

void LoadingSceneManager::onStart() {
  // The load itself waits its tenth of a second; reading the file need not.
  prefetchScene(engine(), sceneToLoad);
  startRoutine(LoadScene());
}

Routine LoadingSceneManager::LoadScene() {
  co_await seconds(0.1);
  async = loadSceneInBackground(engine(), sceneToLoad);
}

void LoadingSceneManager::onFrame() {
  if (!async) return;
  if (Image* bar = loadingBar.get()) bar->fillAmount = async->progress();
  // A game that cannot load its scene has nothing to show: the platform has logged why, so close
  // rather than hang on a bar that never fills.
  if (async->isDone() && !async->error().empty() && !quitting_) {
    quitting_ = true;
    engine().quit();
  }
}

}  // namespace egg
