/*
 * Fills the registries that tie names to the game's code and data. Content goes in first (sounds,
 * sprites and egg skins), then the platform's components, then the game's own component types, and
 * last the static members that are shared by a whole class. The component and static-member
 * entries pair a text name with a C++ type or variable, so a new component needs both its header
 * included above and an entry in the list below.
 */
#include "game/game_components.hpp"

#include "game/content/egg_skins.hpp"
#include "game/content/sounds.hpp"
#include "game/content/sprites.hpp"
#include "game/flow/cam_shake.hpp"
#include "game/flow/camera_follow.hpp"
#include "game/flow/camera_showtime.hpp"
#include "game/flow/colorrandom.hpp"
#include "game/flow/fade_texture.hpp"
#include "game/flow/level_colours.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/loading_scene_manager.hpp"
#include "game/flow/screen_transition.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/hud/coin_counter_pop.hpp"
#include "game/hud/first_run_hint.hpp"
#include "game/hud/no_ad_note.hpp"
#include "game/hud/notice_strip.hpp"
#include "game/player/bad_coin.hpp"
#include "game/player/big_coin.hpp"
#include "game/player/bomb.hpp"
#include "game/player/bomb_fuse.hpp"
#include "game/player/broken_egg_mat_switch.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/coin.hpp"
#include "game/player/coin_counter.hpp"
#include "game/player/coin_to_ui.hpp"
#include "game/player/danger_tint.hpp"
#include "game/player/death_cause.hpp"
#include "game/player/destroy_after_seconds.hpp"
#include "game/player/destroy_finished_particles.hpp"
#include "game/player/distance_counter.hpp"
#include "game/player/door.hpp"
#include "game/player/enemy_orbit.hpp"
#include "game/player/enemy_wall_spike.hpp"
#include "game/player/eye_monster.hpp"
#include "game/player/flame_flicker.hpp"
#include "game/player/golde_egg_counter.hpp"
#include "game/player/ground_shadow.hpp"
#include "game/player/platform_broken_trigger.hpp"
#include "game/player/platform_cracks.hpp"
#include "game/player/platform_fragment.hpp"
#include "game/player/pupil_tracker.hpp"
#include "game/player/ui_coin_spawner.hpp"
#include "game/player/wall_fire_enemy.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/internet_connection_check.hpp"
#include "game/services/json_formatter.hpp"
#include "game/services/quality_settings_manager.hpp"
#include "game/services/quit_game_button.hpp"
#include "game/services/rate_button.hpp"
#include "game/services/save_manager.hpp"
#include "game/services/share_screenshot.hpp"
#include "game/services/web_page_button.hpp"
#include "game/shop/burst_rotate_ui.hpp"
#include "game/shop/character_selection.hpp"
#include "game/shop/egg_select_button.hpp"
#include "game/shop/egg_unlock_button.hpp"
#include "game/shop/scroll_rect_snap.hpp"
#include "game/shop/shop_button_states.hpp"
#include "game/shop/switch_button_sprite.hpp"
#include "game/shop/ui_character_scale.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/engine/platform_components.hpp"
// The factories below construct every component, and with them every handle a component holds:
// the handle's type checks need each referenced class complete here.
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_library.hpp"
#include "platform/core/class_fields.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// Kept apart from the component registration, so the content can be registered without any
// component types. The sounds go into the ClipLibrary instance passed in here, while the sprite
// and skin functions take no argument and find their own destination.
void registerGameContent() {
  registerGameSounds(ClipLibrary::instance());
  registerGameSprites();
  registerEggSkins();
}

// The one call that sets up everything: it runs registerGameContent itself, so a caller of this
// function need not call that one as well. Both the content and the platform's components are in
// place before the first game component is added.
void registerGameComponents() {
  registerGameContent();
  registerPlatformComponents();
  auto& r = ComponentRegistry::instance();
  // The text is a separate literal from the template argument, and the compiler does not check one
  // against the other. Renaming a class therefore leaves its registered name as it was, and a
  // copied line with only one half edited still compiles. In this list the two halves are spelled
  // alike throughout.
  r.add<LevelManager>("LevelManager");
  r.add<LevelColours>("LevelColours");
  r.add<GroundShadow>("GroundShadow");
  r.add<LoadingSceneManager>("LoadingSceneManager");
  r.add<QualitySettingsManager>("QualitySettingsManager");
  r.add<SwitchButtonSprite>("SwitchButtonSprite");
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
  // The class name itself is in lower case, so the registered text is too; keep the case when
  // touching either.
  r.add<colorrandom>("colorrandom");
  r.add<UiCoinSpawner>("UiCoinSpawner");
  r.add<CoinToUi>("CoinToUi");
  r.add<DestroyAfterSeconds>("DestroyAfterSeconds");
  r.add<DestroyFinishedParticles>("DestroyFinishedParticles");
  r.add<CharController>("CharController");
  r.add<BrokenEggMatSwitch>("BrokenEggMatSwitch");
  // The three coin types are registered separately, each under its own name, so an entry for one
  // does not stand in for another.
  r.add<Coin>("Coin");
  r.add<BigCoin>("BigCoin");
  r.add<BadCoin>("BadCoin");
  r.add<ScrollRectSnap>("ScrollRectSnap");
  r.add<UICharacterScale>("UICharacterScale");
  r.add<BurstRotateUI>("BurstRotateUI");
  r.add<CharacterSelection>("CharacterSelection");
  r.add<EggSelectButton>("EggSelectButton");
  r.add<EggUnlockButton>("EggUnlockButton");
  r.add<InternetConnectionCheck>("InternetConnectionCheck");
  r.add<AdManager>("AdManager");
  r.add<RateButton>("RateButton");
  r.add<WebPageButton>("WebPageButton");
  r.add<QuitGameButton>("QuitGameButton");
  r.add<ShareScreenshot>("ShareScreenshot");
  r.add<Bomb>("Bomb");
  r.add<Door>("Door");
  r.add<EnemyOrbit>("EnemyOrbit");
  r.add<EnemyWallSpike>("EnemyWallSpike");
  r.add<EyeMonster>("EyeMonster");
  r.add<WallFireEnemy>("WallFireEnemy");
  r.add<PlatformBrokenTrigger>("PlatformBrokenTrigger");
  r.add<PlatformFragment>("PlatformFragment");
  r.add<BombFuse>("BombFuse");
  r.add<PupilTracker>("PupilTracker");
  r.add<FlameFlicker>("FlameFlicker");
  r.add<PlatformCracks>("PlatformCracks");
  r.add<CoinCounterPop>("CoinCounterPop");
  r.add<FirstRunHint>("FirstRunHint");
  r.add<NoticeStrip>("NoticeStrip");
  r.add<NoAdNote>("NoAdNote");
  r.add<ShopButtonStates>("ShopButtonStates");
  r.add<DeathCause>("DeathCause");
  r.add<DangerTint>("DangerTint");

  // These are static members: one variable per class, whichever instance uses it, and it keeps its
  // value when a component is destroyed. Per-instance fields are described in each component's
  // reflect instead. An entry gives a name in the form Class.member, the variable's address and a
  // value of a matching kind. The address stays valid because statics live as long as the program.
  auto& f = ClassFields::instance();
  // Both sound switches are paired with true, unlike the other flags in this list, newBest and
  // adsInitialized, which are paired with false.
  f.add("LevelManager.sfxActive", &LevelManager::sfxActive, true);
  f.add("LevelManager.musicActive", &LevelManager::musicActive, true);
  f.add("CoinCounter.coinCount", &CoinCounter::coinCount, 0);
  f.add("GameOverMenu.newBest", &GameOverMenu::newBest, false);
  f.add("CharacterSelection.characterSelected", &CharacterSelection::characterSelected, 0);
  // The number is part of both the text and the member's name, so a further entry needs it changed
  // in two places. A slip in only one would tie a name to the wrong variable without a compile
  // error.
  f.add("CharacterSelection.hasChar01", &CharacterSelection::hasChar01, 0);
  f.add("CharacterSelection.hasChar02", &CharacterSelection::hasChar02, 0);
  f.add("CharacterSelection.hasChar03", &CharacterSelection::hasChar03, 0);
  f.add("CharacterSelection.hasChar04", &CharacterSelection::hasChar04, 0);
  f.add("CharacterSelection.hasChar05", &CharacterSelection::hasChar05, 0);
  f.add("CharacterSelection.hasChar06", &CharacterSelection::hasChar06, 0);
  f.add("CharacterSelection.hasChar07", &CharacterSelection::hasChar07, 0);
  f.add("CharacterSelection.hasChar08", &CharacterSelection::hasChar08, 0);
  f.add("CharacterSelection.hasChar09", &CharacterSelection::hasChar09, 0);
  f.add("CharacterSelection.hasChar10", &CharacterSelection::hasChar10, 0);
  f.add("CharacterSelection.hasChar11", &CharacterSelection::hasChar11, 0);
  f.add("CharacterSelection.hasChar12", &CharacterSelection::hasChar12, 0);
  f.add("CharacterSelection.hasChar13", &CharacterSelection::hasChar13, 0);
  // A default-made Ref points at no object, so the value paired with this handle, and with
  // AdManager's below, is an empty one. Ref's type needs the complete class, which the includes at
  // the top provide.
  f.add("SaveManager.manager", &SaveManager::manager, Ref<SaveManager>{});
  f.add("InternetConnectionCheck.adsInitialized", &InternetConnectionCheck::adsInitialized, false);
  f.add("AdManager.instance", &AdManager::instance, Ref<AdManager>{});
}

}  // namespace egg
