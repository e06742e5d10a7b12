/*
 * Presses play through the UI's hit test once the button has been pressable for kLookSeconds of
 * real time without a break; the wait is kept in pressableSince_ between frames.
 */
#include "app/menu_bot.hpp"

#include "game/flow/level_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_pointer.hpp"

namespace egg {

MenuBot::MenuBot() = default;
MenuBot::~MenuBot() = default;

bool MenuBot::pressPlay(Engine& engine) {
  if (!manager_) manager_ = engine.scene.find<LevelManager>();
  const LevelManager* manager = manager_.get();
  const GameObject* play = manager ? manager->playButton.get() : nullptr;
  vec2 at;
  if (!play || !uiPressPoint(engine.scene, *play, &at)) {
    pressableSince_ = -1;
    return false;
  }
  const double now = engine.time.realTime;
  if (pressableSince_ < 0) pressableSince_ = now;
  // The 1e-9 lets a wait that rounding leaves a hair short of one second count as full.
  if (now + 1e-9 < pressableSince_ + kLookSeconds) return false;
  pressableSince_ = -1;
  return uiPress(engine.scene, engine.input, at) != nullptr;
}

}  // namespace egg
