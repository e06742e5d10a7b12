// Fuzzes scene files: the text is parsed as a scene, then every template and the scene itself are
// built into a fresh engine, as a load does before the new scene replaces the old. A SceneError
// naming the fault is the only way out; anything else is a fault of the loader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "game/game_components.hpp"
#include "platform/data/scene_builder.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/engine.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  egg::fuzz::quietLog();
  egg::registerGameComponents();
  egg::registerGameContent();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto scene = egg::parseSceneText(text, "fuzz.json");
    egg::Engine engine;
    egg::SceneBuilder(engine.scene, scene.get()).checkTemplates(*scene);
    egg::SceneBuilder(engine.scene, scene.get()).buildScene(*scene);
  } catch (const egg::SceneError& e) {
    egg::fuzz::checkMessage(e.what());
  }
  egg::fuzz::checkAndClearLog();
  return 0;
}
