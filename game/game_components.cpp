#include "game/game_components.hpp"

#include "game/flow/level_manager.hpp"
#include "game/flow/screen_transition.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/coin_counter.hpp"
#include "game/player/distance_counter.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/services/save_manager.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/app/platform_components.hpp"
#include "platform/data/class_fields.hpp"
#include "platform/data/component_registry.hpp"

namespace egg {

void registerGameComponents() {
  registerPlatformComponents();
  auto& r = ComponentRegistry::instance();
  r.add<LevelManager>("LevelManager");
  r.add<SpawnRefRotation>("SpawnRefRotation");
  r.add<TowerMovement>("TowerMovement");
  r.add<ScreenTransition>("ScreenTransition");
  r.add<UIController>("UIController");
  r.add<PauseMenu>("PauseMenu");
  r.add<DistanceCounter>("DistanceCounter");
  r.add<CoinCounter>("CoinCounter");
  r.add<GoldeEggCounter>("GoldeEggCounter");
  r.add<SaveManager>("SaveManager");

  auto& f = ClassFields::instance();
  f.add("LevelManager.sfxActive", &LevelManager::sfxActive, true);
  f.add("LevelManager.musicActive", &LevelManager::musicActive, true);
  f.add("CoinCounter.coinCount", &CoinCounter::coinCount, 0);
  f.add("GameOverMenu.newBest", &GameOverMenu::newBest, false);
  f.add("SaveManager.manager", &SaveManager::manager, Ref<SaveManager>{});
}

}  // namespace egg
