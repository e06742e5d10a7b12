/*
 * Makes a platform invisible and passable when the player touches it, and switches on its
 * fragments. A collision and the reflected Fall method lead to the same break, while the frame
 * callback keeps the sound source's volume in step with the sound setting.
 */
#include "game/player/platform_broken_trigger.hpp"

#include "game/flow/level_manager.hpp"
#include "game/player/hazard_activator.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/render/renderer.hpp"

namespace egg {

void PlatformBrokenTrigger::reflect(Reflector& r) {
  r.field("lifetime", lifetime);
  r.field("brokenPlatform", brokenPlatform);
  r.field("platformAudioSource", platformAudioSource);
  r.field("platformSfx", platformSfx);
  r.method("Fall", &PlatformBrokenTrigger::Fall);
}

void PlatformBrokenTrigger::onFrame() { hazard::setVolume(platformAudioSource, LevelManager::sfxActive); }

void PlatformBrokenTrigger::onCollisionEnter(const Collision& contact) {
  if (contact.gameObject && contact.gameObject->compareTag("Player")) Fall();
}

void PlatformBrokenTrigger::Fall() {
  // A trigger holds nothing up: whatever stood on the platform drops through.
  if (auto* solid = getComponent<Collider>()) solid->isTrigger = true;
  // Only the renderer goes off, not the object, so its components outlast the break.
  // PlatformCracks reads this flag from its own object's renderer and hides the cracks to match.
  if (auto* look = getComponent<Renderer>()) look->setEnabled(false);
  // Every break is heard, even over the last one.
  if (platformAudioSource) platformAudioSource->playOneShot(platformSfx, 1.f);
  if (brokenPlatform) brokenPlatform->setActive(true);
  // Destruction waits for lifetime seconds, during which onFrame can still mute the breaking
  // sound.
  scene().destroy(gameObject(), lifetime);
}

}  // namespace egg
