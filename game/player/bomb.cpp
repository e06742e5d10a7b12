/*
 * Runs a bomb set off by proximity. The frame hook refreshes the volumes, tests the range while a
 * run is playing and starts the explosion routine, which sounds the fuse, waits, blasts, hides the
 * body and finally switches the object off. Routines overlap while the range test holds, and they
 * share instantiatedParticles, so the effect is spawned by the first alone.
 */
#include "game/player/bomb.hpp"

#include "game/flow/level_manager.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/renderer.hpp"

namespace egg {

namespace {
constexpr double kGoneSeconds = 1.0;
}  // namespace

void Bomb::reflect(Reflector& r) {
  r.field("activatorRange", activatorRange);
  r.field("activatorLayer", activatorLayer);
  r.field("inActivatorRange", inActivatorRange);
  r.field("anim", anim);
  r.field("dieEffects", dieEffects);
  r.field("manager", manager);
  r.field("pause", pause);
  r.field("instantiatedParticles", instantiatedParticles);
  r.field("bombAudioSource", bombAudioSource);
  r.field("bombSfx", bombSfx);
  r.field("explodeAudioSource", explodeAudioSource);
  r.field("explodeSfx", explodeSfx);
  r.method("PlaySound", &Bomb::PlaySound);
  r.method("BombEffects", &Bomb::BombEffects);
  r.method("BombExplode", &Bomb::BombExplode);
}

void Bomb::onStart() {
  instantiatedParticles = 0;
  anim = getComponent<Animator>();
  manager = scene().find<LevelManager>();
  pause = scene().find<PauseMenu>();
}

void Bomb::onFrame() {
  const bool audible = LevelManager::sfxActive && !hazard::paused(pause);
  // Set ahead of the playing test, so muting or pausing also reaches a sound that is already
  // running.
  hazard::setVolume(bombAudioSource, audible);
  hazard::setVolume(explodeAudioSource, audible);
  if (!hazard::playing(manager, pause)) return;
  inActivatorRange = hazard::activatorTest(*this, activatorRange, activatorLayer);
  // A new fuse every frame in range: the effect flag and the sound guards keep the later ones
  // from doubling anything, and the first one to finish takes them all away.
  if (inActivatorRange) startRoutine(BombExplode());
}

void Bomb::PlaySound() { hazard::playUnlessPlaying(bombAudioSource, bombSfx); }

void Bomb::BombEffects() {
  if (instantiatedParticles == 0) {
    if (dieEffects) scene().instantiate(dieEffects, transform().position(), quat(1.f, 0.f, 0.f, 0.f));
    // Marked even when no effect is assigned; onStart puts it back to 0.
    instantiatedParticles = 1;
  }
  hazard::playUnlessPlaying(explodeAudioSource, explodeSfx);
}

Routine Bomb::BombExplode() {
  PlaySound();
  if (anim) anim->setBool("Explode", true);
  co_await seconds(Bomb::kFuseSeconds);
  BombEffects();
  // Only the drawing stops here: the object must stay active for the rest of this routine.
  // BombFuse reads the disabled renderer as the sign of the blast.
  if (auto* look = getComponent<Renderer>()) look->setEnabled(false);
  if (anim) anim->setBool("Explode", false);
  co_await seconds(kGoneSeconds);
  gameObject().setActive(false);
}

}  // namespace egg
