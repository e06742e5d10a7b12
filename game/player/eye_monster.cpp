/*
 * Triggers a spin animation and a growl in each frame of play in which the activator test holds.
 * Start takes the animator from the monster's own object and finds the pause menu and level
 * manager in the scene. Those two gate the frame hook, so out of play the range flag keeps its
 * last value.
 */
#include "game/player/eye_monster.hpp"

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"

namespace egg {

void EyeMonster::reflect(Reflector& r) {
  r.field("anim", anim);
  r.field("activatorRange", activatorRange);
  r.field("activatorLayer", activatorLayer);
  r.field("inActivatorRange", inActivatorRange);
  r.field("monsterAudioSource", monsterAudioSource);
  r.field("monsterSfx", monsterSfx);
  r.field("pause", pause);
  r.field("manager", manager);
  r.method("PlaySound", &EyeMonster::PlaySound);
}

void EyeMonster::onStart() {
  anim = getComponent<Animator>();
  pause = scene().find<PauseMenu>();
  manager = scene().find<LevelManager>();
}

void EyeMonster::onFrame() {
  // Comes before the early return, so pausing also affects a growl that has already begun.
  hazard::setVolume(monsterAudioSource, LevelManager::sfxActive && !hazard::paused(pause));
  if (!hazard::playing(manager, pause)) return;
  inActivatorRange = hazard::activatorTest(*this, activatorRange, activatorLayer);
  if (!inActivatorRange) return;
  // Fired again every frame: the spin starts over as soon as the last one has played out.
  if (anim) anim->setTrigger("Spin");
  PlaySound();
}

void EyeMonster::PlaySound() { hazard::playUnlessPlaying(monsterAudioSource, monsterSfx); }

}  // namespace egg
