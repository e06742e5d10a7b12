#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

class Scene;
class Collider;
class Rigidbody;

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct RaycastHit {
  vec3 point{0.f};
  vec3 normal{0.f};
  float distance = 0.f;
  Collider* collider = nullptr;
};

// The 3D physics of one scene, on Bullet. Created after the scene, destroyed before it; it
// provides itself as the scene's physics service (the engine steps it in every fixed step) and
// picks up colliders and bodies that are already live. World gravity is (0, -9.81, 0).
//
// Reports, after each step, in this order, each sorted by the pair's collider ids:
//  - trigger exits, then trigger enters: a trigger against any other collider, provided one of
//    the two carries a Rigidbody (static-against-static volumes are never paired);
//  - collision enters: a solid contact began (closest points within 0.01).
// Every component of each object involved gets the event with the other collider. The receiving
// object must be alive and active. A pair is reported only while both colliders are alive: an
// overlap whose collider was disabled or deactivated gets its exit after the next step, one whose
// collider was destroyed ends silently.
class PhysicsWorld {
public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step: transforms in, simulate, poses out, reports.
  void step(float dt);

  // Closest solid collider along the ray on the given layers; triggers and colliders that contain
  // the origin are skipped. dir need not be normalised.
  bool raycast(vec3 origin, vec3 dir, float maxDistance, RaycastHit& hit, uint32_t layerMask = kAllLayers);
  // Solid colliders on the given layers that overlap the sphere (real shapes), in a stable order;
  // colliders that contain the centre are skipped. The second form reuses the caller's vector.
  std::vector<Collider*> overlapSphere(vec3 centre, float radius, uint32_t layerMask = kAllLayers);
  void overlapSphere(vec3 centre, float radius, uint32_t layerMask, std::vector<Collider*>& out);

  vec3 gravity() const;

  // Called by the components as they come and go.
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& rb);
  void remove(Rigidbody& rb);

private:
  struct Impl;
  static void unlink(Collider& c);
  static void unlink(Rigidbody& rb);
  static void takeForces(Rigidbody& rb, vec3& acceleration, vec3& velocityChange);
  Scene& scene_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace egg
