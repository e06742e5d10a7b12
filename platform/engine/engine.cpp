#include "platform/engine/engine.hpp"

namespace egg {

Engine::Engine() {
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

void Engine::quit() {
  if (!quitDone_) {
    quitDone_ = true;
    scene.sendQuit();
  }
  app.quit();
}

}  // namespace egg
