/*
 * Ties a renderer's enabled state to its registration in the render world and answers visibility,
 * from the flag the frame pass keeps for watched renderers and by a fresh bounds test for others.
 */
#include "platform/render/renderer.hpp"

#include "platform/core/component_registry.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

void Renderer::onEnable() {
  if (RenderWorld* w = scene().services().find<RenderWorld>()) w->add(*this);
}

bool Renderer::watched() const {
  const uint64_t now = scene().structureVersion();
  // Components are searched again only when the structure version moved; otherwise the cached
  // answer stands.
  if (watchedAt_ != now) {
    watchedAt_ = now;
    watched_ = false;
    for (auto& c : gameObject().components())
      if (c->alive() && (c->type().frameHooks & kBecameInvisibleHook)) watched_ = true;
  }
  return watched_;
}

bool Renderer::isVisible() const {
  if (watched()) return visible_;
  const RenderWorld* w = scene().services().find<RenderWorld>();
  return w && w->seenAtLastPass(*this);
}

void Renderer::onDisable() {
  visible_ = false;  // must be seen again before it can become invisible
  if (RenderWorld* w = scene().services().find<RenderWorld>()) w->remove(*this);
}

}  // namespace egg
