#pragma once
#include "platform/core/math.hpp"

namespace egg {

class Collider;
class GameObject;

// A solid contact as one side sees it: the other collider and its object, where they touch, the
// normal pointing from the other collider towards this one, and this body's velocity relative to
// the other's just before the step.
struct Collision {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  vec3 point{0.f};
  vec3 normal{0.f};
  vec3 relativeVelocity{0.f};
};

}  // namespace egg
