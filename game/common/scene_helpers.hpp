#pragma once
#include <string_view>

#include "platform/core/handle.hpp"

namespace egg {

// The small moves the menus and the game flow make on objects they hold by reference, each a
// no-op when the reference is empty (a panel destroyed or never given).

void setActive(const ObjectRef& obj, bool on);

// Calls a method by name on the target, as buttons and animation events do: a routine method
// starts on the target itself, which then owns it.
void call(const ComponentRefBase& target, const char* method);

// The object's FadeTexture eases its image to full or zero opacity.
void fadeIn(const ObjectRef& obj);
void fadeOut(const ObjectRef& obj);

// Sets a trigger on the object's Animator.
void trigger(const ObjectRef& obj, std::string_view name);

// Whether the object's Image takes pointer hits.
void setHits(const ObjectRef& obj, bool on);

}  // namespace egg
