#include "platform/app/engine.hpp"

namespace egg {

Engine::Engine() = default;

Engine::~Engine() {
  // Routine frames may refer to components: end them before the objects go.
  routines.clear();
  scene.clearForLoad(true);
  scene.collectDestroyed();
}

void Engine::quit() {
  if (!quitDone_) {
    quitDone_ = true;
    scene.sendQuit();
  }
  app.quit();
}

}  // namespace egg
