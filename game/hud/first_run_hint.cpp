#include "game/hud/first_run_hint.hpp"

#include "game/common/scene_helpers.hpp"
#include "game/flow/level_manager.hpp"
#include "game/player/char_controller.hpp"
#include "game/services/preference_keys.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/preference_store.hpp"

namespace egg {

void FirstRunHint::reflect(Reflector& r) { r.field("hint", hint, FieldRule::mustGive()); }

void FirstRunHint::onStart() {
  manager = scene().find<LevelManager>();
  player = scene().find<CharController>();
  // Read before any run of this launch stores a best distance.
  firstRun_ = !engine().prefs().hasKey(prefkey::PlayerBestDistance);
}

void FirstRunHint::onFrame() {
  if (player && (player->isJumping || player->isDoubleJumping)) jumped_ = true;
  // The pause, its quit question and its resume countdown all hold the time scale at 0.
  const bool frozen = engine().time.timeScale == 0.f;
  setActive(hint, firstRun_ && !jumped_ && manager && manager->gamePlaying && !frozen);
}

}  // namespace egg
