/*
 * Small null-tolerant wrappers over objects, components and UI parts. Each looks its component up
 * at the moment of the call and does nothing when the reference is empty or the object lacks that
 * component, so callers can pass optional scene references without checks of their own.
 */
#include "game/common/scene_helpers.hpp"

#include "game/flow/fade_texture.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void setActive(const ObjectRef& obj, bool on) {
  if (obj) obj->setActive(on);
}

void call(const ComponentRefBase& target, const char* method) {
  if (Component* c = target.getBase()) c->callMethod(method);
}

void fadeIn(const ObjectRef& obj) {
  if (!obj) return;
  if (auto* fader = obj->getComponent<FadeTexture>()) fader->FadeIn();
}

void fadeOut(const ObjectRef& obj) {
  if (!obj) return;
  if (auto* fader = obj->getComponent<FadeTexture>()) fader->FadeOut();
}

void trigger(const ObjectRef& obj, std::string_view name) {
  if (!obj) return;
  if (auto* anim = obj->getComponent<Animator>()) anim->setTrigger(name);
}

void setHits(const ObjectRef& obj, bool on) {
  if (!obj) return;
  if (auto* img = obj->getComponent<Image>()) img->raycastTarget = on;
}

}  // namespace egg
