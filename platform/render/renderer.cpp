#include "platform/render/renderer.hpp"

#include "platform/app/engine.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

void Renderer::onEnable() {
  if (RenderWorld* w = engine().render) w->add(*this);
}

void Renderer::onDisable() {
  visible_ = false;  // must be seen again before it can become invisible
  if (RenderWorld* w = engine().render) w->remove(*this);
}

}  // namespace egg
