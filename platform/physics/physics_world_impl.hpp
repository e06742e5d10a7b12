#pragma once
// The physics world's state, shared by its source files (the queries, in queries.cpp, use
// syncLayers and the lookups of physics_slots.hpp); each group of members names its file.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics_slots.hpp"
#include "platform/physics/physics_world.hpp"

namespace egg {

namespace physics_detail {

struct TriggerPair {
  uint64_t key;
  Collider* a;
  Collider* b;
  LifeView la, lb;
};

struct ContactPair {
  uint64_t key;
  Collider* a;
  Collider* b;
  LifeView la, lb;
  float distance;
  vec3 point, normalOnB;  // normal points from b towards a
  vec3 velA, velB;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using ColliderSlot = physics_detail::ColliderSlot;
  using GroupSlot = physics_detail::GroupSlot;
  using BodySlot = physics_detail::BodySlot;
  using Carry = physics_detail::Carry;
  using TriggerPair = physics_detail::TriggerPair;
  using ContactPair = physics_detail::ContactPair;

  // physics_world.cpp: the Bullet world, and the step
  Impl();
  ~Impl();
  void reserveForPlay();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btCollisionDispatcher pairDispatcher{&config};  // kept_pairs.cpp: the probes' and queries' algorithms

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::unordered_map<const GameObject*, BodySlot*> bodyOf;
  std::vector<std::unique_ptr<GroupSlot>> groups;
  std::map<std::tuple<const Transform*, int, bool>, GroupSlot*> groupOf;
  // Slots of removed colliders and emptied groups, and the groups' map entries, kept for the next
  // ones: pieces come and go all through a run.
  std::vector<std::unique_ptr<ColliderSlot>> spareColliders;
  std::vector<std::unique_ptr<GroupSlot>> spareGroups;
  std::vector<decltype(groupOf)::node_type> spareGroupNodes;
  std::vector<std::unique_ptr<btCollisionShape>> rebuiltShapes;  // rebuild's, for their storage
  std::vector<ColliderSlot*> followers;
  std::vector<ColliderSlot*> regroup;  // members whose group no longer fits, placed again after a sync pass
  std::vector<ColliderSlot*> moved;    // members that moved within their group in this update
  uint32_t nextId = 1;
  bool structureDirty = false;
  uint64_t syncCount = 0;
  std::vector<Carry> carries;

  std::vector<TriggerPair> triggers, triggersNow, triggerExits, triggerEnters;
  std::vector<uint64_t> touching;
  std::vector<ContactPair> contactsNow, contactEnters;
  // What deliver() walks while hooks may change the lists above; kept for their storage.
  std::vector<TriggerPair> exitsSent, entersSent;
  std::vector<ContactPair> contactsSent;
  bool delivering = false;
  std::vector<ColliderSlot*> found;
  std::vector<btCollisionObject*> candidates;

  void step(float dt);

  // placement.cpp: placing colliders and bodies in the Bullet world
  void detach(ColliderSlot& s);
  void place(ColliderSlot& s);
  void rebuild(BodySlot& b);
  void removeCollider(ColliderSlot& s);
  void removeBody(BodySlot& b);
  void sync();
  BodySlot* bodyFor(const GameObject& g) const {
    auto it = bodyOf.find(&g);
    return it == bodyOf.end() ? nullptr : it->second;
  }

  // static_groups.cpp: the compounds of static colliders under one top object
  void addToWorld(btCollisionObject* o, bool trigger);
  void joinGroup(ColliderSlot& s);
  void leaveGroup(ColliderSlot& s);
  void updateGroup(GroupSlot& g);

  // pose_sync.cpp: poses brought up to date where their keys changed; bodies carried along.
  // A query passes the box it searches.
  struct Region {
    btVector3 lo, hi;
  };
  void syncLayers(uint32_t layers, const Region* query);
  void followTransform(ColliderSlot& s);
  void placeRegrouped();
  void carry(BodySlot& b, const btTransform& delta);
  void noteCarry(ColliderSlot& under, ColliderSlot& on);
  void forgetCarries(const void* slot);

  // kept_pairs.cpp: Bullet's contact tests with the algorithm of each pair kept for the next
  // test. An object leaves the Bullet world only after forgetPairsOf.
  struct KeptPair {
    const btCollisionObject* probe;
    const btCollisionObject* other;
    const btCollisionShape* probeShape;
    const btCollisionShape* otherShape;
    btCollisionAlgorithm* algorithm;
  };
  std::vector<KeptPair> keptPairs;
  std::vector<btCollisionObject*> pairCandidates;
  void keptContactTest(btCollisionObject* probe, btCollisionWorld::ContactResultCallback& cb);
  void keptPairTest(btCollisionObject* probe, btCollisionObject* other, btCollisionWorld::ContactResultCallback& cb);
  void freePair(KeptPair& k);
  void forgetPairsOf(const btCollisionObject* o);
  void forgetAllPairs();
  // queries.cpp: the sphere of overlapSphere, one object so that its pairs can be kept
  btSphereShape querySphere{1.f};
  btCollisionObject queryObject;

  // reports.cpp: contacts and trigger overlaps found after a step, then delivered
  void findContacts();
  void probe(btCollisionObject* obj, int mask);
  void findTriggers();
  void deliver();
};

}  // namespace egg
