#pragma once
// What the physics world keeps for each collider, static group and body, and how a Bullet object
// leads back to the record it stands for.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/physics/bullet_adapter.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg::physics_detail {

// What a Bullet object's user pointer points at.
inline constexpr int kUserCollider = 1, kUserBody = 2, kUserGroup = 3;

struct BodySlot;
struct GroupSlot;

struct ColliderSlot {
  Collider* c = nullptr;
  LifeView life;
  uint32_t id = 0;
  size_t index = 0;  // in Impl::colliders
  ShapeDesc desc;
  vec3 center{0.f};
  bool trigger = false;
  vec3 scale{1.f};
  vec3 dims{0.f};                             // box half extents; sphere (r); capsule (r, half straight length)
  std::unique_ptr<btCollisionShape> shape;    // group members and followers
  std::unique_ptr<btCollisionObject> object;  // followers only
  BodySlot* body = nullptr;                   // a solid part of its object's body
  GroupSlot* group = nullptr;                 // a static collider: one child of its group's compound
  int child = -1;                             // its index in the body's or the group's compound
  bool follower = false;                      // a trigger riding on its object's body
  uint64_t poseKey = 0;
  btTransform rel = btTransform::getIdentity();      // pose in its group's frame
  btTransform prevRel = btTransform::getIdentity();  // ... as the Bullet world had it before this sync
  uint64_t relKey = 0;
  bool ball = false;  // a sphere centred on its object: its object's own turns move nothing
};

// Every static collider under one top-level object, of one layer, solid or trigger: one compound in
// the Bullet world. A tower piece moves as a whole every step; this way that is one pose and one
// box to update instead of one per platform segment and coin.
struct GroupSlot {
  const Transform* root = nullptr;
  ObjectRef rootObject;
  int layer = 0;
  bool trigger = false;
  size_t index = 0;                    // in Impl::groups
  std::vector<ColliderSlot*> members;  // by child index
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionObject> object;
  uint64_t rootStamp = 0;
  uint32_t descendantsSeen = 0;  // its root's watchedVersion for its kind
  vec3 rootScale{1.f};
};

struct BodySlot {
  struct Settings {
    float mass = 1.f;
    bool kinematic = false, gravity = true;
    float drag = 0.f;
    bool fx = false, fy = false, fz = false, fr = false;
    bool operator==(const Settings&) const = default;
  };
  Rigidbody* rb = nullptr;
  LifeView life;
  GameObject* obj = nullptr;
  size_t index = 0;                     // in Impl::bodies
  std::vector<ColliderSlot*> parts;     // current solid colliders of the object
  std::vector<ColliderSlot*> children;  // compound children as built (null once removed)
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  bool dirty = true;
  Settings applied;
  vec3 scale{1.f};
  vec3 lastVelocity{0.f};
  vec3 preStepVelocity{0.f};
  uint64_t poseKey = 0;
  uint64_t carriedIn = 0;  // the sync that last carried it
};

// A dynamic body resting on a static collider; when the collider moves, the body moves with it.
struct Carry {
  ColliderSlot* onto;
  BodySlot* body;
};

inline BodySlot::Settings settingsOf(const Rigidbody& rb) {
  return {rb.mass,
          rb.isKinematic,
          rb.useGravity,
          rb.drag,
          rb.freezePositionX,
          rb.freezePositionY,
          rb.freezePositionZ,
          rb.freezeRotation};
}

inline bool layerIn(const GameObject& g, uint32_t mask) {
  int l = g.layer();
  return l >= 0 && l < 32 && (mask & (1u << l)) != 0;
}

inline bool groupIn(const GroupSlot& g, uint32_t layers) {
  return g.layer >= 0 && g.layer < 32 && (layers & (1u << g.layer)) != 0;
}

// The collider behind one child (`index`) of a Bullet object.
inline ColliderSlot* colliderOf(const btCollisionObject* o, int index) {
  if (o->getUserIndex() == kUserCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
  if (o->getUserIndex() == kUserGroup) {
    auto* g = static_cast<GroupSlot*>(o->getUserPointer());
    return index >= 0 && size_t(index) < g->members.size() ? g->members[index] : nullptr;
  }
  if (o->getUserIndex() != kUserBody) return nullptr;
  auto* b = static_cast<BodySlot*>(o->getUserPointer());
  if (index >= 0 && size_t(index) < b->children.size() && b->children[index]) return b->children[index];
  for (ColliderSlot* c : b->children)
    if (c) return c;
  return nullptr;
}

// Whether a query that sees `layers` may look at this object at all.
inline bool visible(const btCollisionObject* o, uint32_t layers) {
  const GameObject* g = nullptr;
  if (o->getUserIndex() == kUserCollider) g = &static_cast<ColliderSlot*>(o->getUserPointer())->c->gameObject();
  if (o->getUserIndex() == kUserBody) g = static_cast<BodySlot*>(o->getUserPointer())->obj;
  if (o->getUserIndex() == kUserGroup) {
    const auto* group = static_cast<GroupSlot*>(o->getUserPointer());
    return group->rootObject && group->layer >= 0 && group->layer < 32 && (layers & (1u << group->layer)) != 0;
  }
  return g && g->alive() && layerIn(*g, layers);
}

inline btTransform worldOf(const ColliderSlot& s) {
  if (s.object) return s.object->getWorldTransform();
  if (s.group) return s.group->object->getWorldTransform() * s.rel;
  if (s.body && s.body->body && s.child >= 0)
    return s.body->body->getWorldTransform() * s.body->compound->getChildTransform(s.child);
  return standalonePose(*s.c);
}

inline bool contains(const ColliderSlot& s, const btVector3& p) {
  return containsPoint(s.desc.kind, s.dims, worldOf(s), p);
}

}  // namespace egg::physics_detail
