#include "platform/render/renderer.hpp"

#include "platform/app/engine.hpp"
#include "platform/data/component_registry.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

void Renderer::onEnable() {
  if (RenderWorld* w = engine().render) w->add(*this);
}

bool Renderer::watched() const {
  const uint64_t now = scene().structureVersion();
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
  const RenderWorld* w = engine().render;
  return w && w->seenAtLastPass(*this);
}

void Renderer::onDisable() {
  visible_ = false;  // must be seen again before it can become invisible
  if (RenderWorld* w = engine().render) w->remove(*this);
}

}  // namespace egg
