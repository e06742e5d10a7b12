#include "game/shop/ui_character_scale.hpp"

#include <algorithm>

#include "platform/anim/animator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

namespace {
constexpr const char* kZoneTag = "ZoomUiZone";
}

void UICharacterScale::reflect(Reflector& r) {
  r.field("maxScale", maxScale);
  r.field("minScale", minScale);
  r.field("scale", scale);
  r.field("scaleSpeed", scaleSpeed);
  r.field("characterAnimator", characterAnimator);
}

void UICharacterScale::onStart() { characterAnimator = gameObject().getComponentInChildren<Animator>(true); }

void UICharacterScale::onUiTriggerEnter(UiCollider& other) {
  if (other.gameObject().compareTag(kZoneTag)) scale = true;
}

void UICharacterScale::onUiTriggerExit(UiCollider& other) {
  if (other.gameObject().compareTag(kZoneTag)) scale = false;
}

// A closed shop hides its colliders without an exit: the character is out of the zone then, and
// comes back at rest size, so only the one really at the centre grows when the shop reopens.
void UICharacterScale::onDisable() {
  scale = false;
  transform().setLocalScale(minScale);
}

void UICharacterScale::onFrame() {
  const vec3 target = scale ? maxScale : minScale;
  const float t = std::clamp(time().delta * scaleSpeed, 0.f, 1.f);
  const vec3 s = transform().localScale();
  transform().setLocalScale(s + (target - s) * t);
  if (Animator* a = characterAnimator.get()) a->setBool("CharacterOn", scale);
}

}  // namespace egg
