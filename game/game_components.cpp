#include "game/game_components.hpp"

#include "game/flow/cam_shake.hpp"
#include "game/flow/camera_follow.hpp"
#include "game/flow/camera_showtime.hpp"
#include "game/flow/colorrandom.hpp"
#include "game/flow/fade_texture.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/screen_transition.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/bad_coin.hpp"
#include "game/player/big_coin.hpp"
#include "game/player/broken_egg_mat_switch.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/coin.hpp"
#include "game/player/coin_counter.hpp"
#include "game/player/coin_to_ui.hpp"
#include "game/player/destroy_after_seconds.hpp"
#include "game/player/destroy_finished_particles.hpp"
#include "game/player/distance_counter.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/player/ui_coin_spawner.hpp"
#include "game/services/json_formatter.hpp"
#include "game/services/save_manager.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/app/platform_components.hpp"
// The factories below construct every component, and with them every handle a component holds:
// the handle's type checks need each referenced class complete here.
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/ui_widgets.hpp"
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
  r.add<FadeTexture>("FadeTexture");
  r.add<PauseMenu>("PauseMenu");
  r.add<GameOverMenu>("GameOverMenu");
  r.add<DistanceCounter>("DistanceCounter");
  r.add<CoinCounter>("CoinCounter");
  r.add<GoldeEggCounter>("GoldeEggCounter");
  r.add<SaveManager>("SaveManager");
  r.add<JSONFormatter>("JSONFormatter");
  r.add<CameraFollow>("CameraFollow");
  r.add<CameraShowtime>("CameraShowtime");
  r.add<CamShake>("CamShake");
  r.add<colorrandom>("colorrandom");
  r.add<UiCoinSpawner>("UiCoinSpawner");
  r.add<CoinToUi>("CoinToUi");
  r.add<DestroyAfterSeconds>("DestroyAfterSeconds");
  r.add<DestroyFinishedParticles>("DestroyFinishedParticles");
  r.add<CharController>("CharController");
  r.add<BrokenEggMatSwitch>("BrokenEggMatSwitch");
  r.add<Coin>("Coin");
  r.add<BigCoin>("BigCoin");
  r.add<BadCoin>("BadCoin");

  auto& f = ClassFields::instance();
  f.add("LevelManager.sfxActive", &LevelManager::sfxActive, true);
  f.add("LevelManager.musicActive", &LevelManager::musicActive, true);
  f.add("CoinCounter.coinCount", &CoinCounter::coinCount, 0);
  f.add("GameOverMenu.newBest", &GameOverMenu::newBest, false);
  f.add("CharacterSelection.characterSelected", &CharacterSelection::characterSelected, 0);
  f.add("SaveManager.manager", &SaveManager::manager, Ref<SaveManager>{});
}

}  // namespace egg
