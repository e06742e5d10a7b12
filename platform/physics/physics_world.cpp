#include "platform/physics/physics_world.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wextra"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/core/scene.hpp"
#include "platform/core/log.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/core/time.hpp"

namespace egg {
namespace physics_detail {

// Filter groups. Triggers never enter the solver's pair cache: they are found by probing from
// the bodies after each step, so static pieces and their coins cost nothing against each other.
enum : int {
  kStatic = 1 << 0,
  kKinematic = 1 << 1,
  kDynamic = 1 << 2,
  kTrigger = 1 << 3,
  kProbe = 1 << 4,
  kQuery = 1 << 5,
};
constexpr int kSolid = kStatic | kKinematic | kDynamic;
constexpr int kUserCollider = 1, kUserBody = 2, kUserGroup = 3;
// Resting contacts flicker around distance 0; anything this close counts as touching.
constexpr float kTouching = 0.01f;
constexpr float kMinExtent = 1e-3f;
constexpr float kMinMass = 1e-4f;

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
  vec3 dims{0.f};  // box half extents; sphere (r); capsule (r, half straight length)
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
  size_t index = 0;  // in Impl::groups
  std::vector<ColliderSlot*> members;  // by child index
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionObject> object;
  uint64_t rootStamp = 0;
  uint32_t descendantsSeen = 0;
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
  size_t index = 0;  // in Impl::bodies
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

namespace {

btVector3 bt(const vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const quat& q) { return {q.x, q.y, q.z, q.w}; }
vec3 gv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
quat gq(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }

constexpr uint64_t kKeySeed = 1469598103934665603ull;
// Folds one transform, by identity and a version of it, into a key (FNV-1a style).
uint64_t mixKey(uint64_t h, const Transform* t, uint32_t version) {
  h = (h ^ version) * 1099511628211ull;
  return (h ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
}

// Changes whenever the object or any parent is touched or reparented.
uint64_t poseKeyOf(const Transform& t) {
  uint64_t h = kKeySeed;
  for (const Transform* p = &t; p; p = p->parent()) h = mixKey(h, p, p->version());
  return h;
}

// Changes whenever a transform between the collider and its top-level object (the collider's own
// included, the top excluded) is touched; for a ball centred on its object, not when that object
// only turns.
uint64_t relKeyOf(const Transform& t, const Transform& top, bool ball) {
  uint64_t h = kKeySeed;
  if (ball && &t != &top) h = mixKey(h, &t, t.placeVersion());
  for (const Transform* p = ball ? t.parent() : &t; p && p != &top; p = p->parent()) h = mixKey(h, p, p->version());
  return h;
}

vec3 scaledDims(const ShapeDesc& d, vec3 s) {
  s = glm::abs(s);
  switch (d.kind) {
    case ShapeKind::Box: return glm::max(glm::abs(d.params) * 0.5f * s, vec3(kMinExtent));
    case ShapeKind::Sphere: return {std::max(std::fabs(d.params.x) * std::max({s.x, s.y, s.z}), kMinExtent), 0.f, 0.f};
    case ShapeKind::Capsule: {
      float r = std::max(std::fabs(d.params.x) * std::max(s.x, s.z), kMinExtent);
      float half = std::max(0.f, std::fabs(d.params.y) * s.y * 0.5f - r);
      return {r, half, 0.f};
    }
  }
  return vec3(kMinExtent);
}

std::unique_ptr<btCollisionShape> makeShape(ShapeKind kind, const vec3& dims) {
  switch (kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(bt(dims));
      // The margin sits inside the extents; a thin plate needs a thinner one.
      float m = std::min(box->getMargin(), 0.5f * std::min({dims.x, dims.y, dims.z}));
      box->setMargin(m);
      return box;
    }
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(dims.x);
    case ShapeKind::Capsule: return std::make_unique<btCapsuleShape>(dims.x, 2.f * dims.y);
  }
  return std::make_unique<btSphereShape>(kMinExtent);
}

bool containsPoint(ShapeKind kind, const vec3& d, const btTransform& world, const btVector3& p) {
  btVector3 l = world.invXform(p);
  switch (kind) {
    case ShapeKind::Box:
      return std::fabs(l.x()) <= d.x && std::fabs(l.y()) <= d.y && std::fabs(l.z()) <= d.z;
    case ShapeKind::Sphere: return l.length2() <= d.x * d.x;
    case ShapeKind::Capsule: {
      btVector3 axis(0, std::clamp<float>(l.y(), -d.y, d.y), 0);
      return (l - axis).length2() <= d.x * d.x;
    }
  }
  return false;
}

btTransform standalonePose(const Collider& c) {
  const Transform& t = c.transform();
  vec3 o = vec3(t.worldMatrix() * vec4(c.center, 1.f));
  return btTransform(bt(t.rotation()), bt(o));
}

btTransform bodyPose(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

// A static collider's pose in its top-level object's frame (the top's rotation and position,
// not its scale) and its world scale, worked out from the local values below the top alone: a
// spinning coin on a moving piece needs no world matrix. False if `top` is not above it.
bool poseUnder(const Collider& c, const Transform& top, btTransform& rel, vec3& scale) {
  constexpr int kDeep = 16;
  const Transform* chain[kDeep];
  int n = 0;
  const Transform* t = &c.transform();
  for (; t && t != &top && n < kDeep; t = t->parent()) chain[n++] = t;
  if (!t) return false;
  if (t != &top) {  // deeper than any scene here: from the world poses instead
    if (!c.transform().isChildOf(top)) return false;
    rel = bodyPose(top).inverse() * standalonePose(c);
    scale = c.transform().lossyScale();
    return true;
  }
  vec3 s = top.lossyScale();
  quat q(1.f, 0.f, 0.f, 0.f);
  for (int i = n; i-- > 0;) {
    s = s * chain[i]->localScale();
    q = q * chain[i]->localRotation();
  }
  vec3 p = c.center;
  for (int i = 0; i < n; ++i) p = chain[i]->localPosition() + chain[i]->localRotation() * (chain[i]->localScale() * p);
  p = top.lossyScale() * p;
  rel = btTransform(bt(q), bt(p));
  scale = s;
  return true;
}

BodySlot::Settings settingsOf(const Rigidbody& rb) {
  return {rb.mass,           rb.isKinematic,     rb.useGravity,      rb.drag,
          rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ, rb.freezeRotation};
}

// Drag as "lose drag*dt of the speed per step", in Bullet's damping form (1-d)^dt.
float linearDamping(float drag) {
  const float dt = static_cast<float>(Time::kFixedDelta);
  float keep = std::max(0.f, 1.f - drag * dt);
  return std::clamp(1.f - std::pow(keep, 1.f / dt), 0.f, 1.f);
}

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

bool layerIn(const GameObject& g, uint32_t mask) {
  int l = g.layer();
  return l >= 0 && l < 32 && (mask & (1u << l)) != 0;
}

}  // namespace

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

using namespace physics_detail;

// Bullet's default pools hold 4096 contact manifolds and pair algorithms (about 4 MB, most of it
// touched at start); a run has one body and a few dozen pairs. Past the pools Bullet takes memory
// from the heap, so a smaller pool only costs speed if a scene ever needs more.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsWorld::Impl {
  Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);  // static pieces update their own boxes when they move
    // The whole tower moves every step: finding new pairs once in the step's broadphase pass is
    // far cheaper than a tree search for every collider as it moves.
    broadphase.m_deferedcollide = true;
  }
  ~Impl() {
    for (auto& b : bodies)
      if (b->body) world.removeRigidBody(b->body.get());
    for (auto& c : colliders)
      if (c->object) world.removeCollisionObject(c->object.get());
    for (auto& g : groups)
      if (!g->members.empty()) world.removeCollisionObject(g->object.get());
  }

  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::unordered_map<const GameObject*, BodySlot*> bodyOf;
  std::vector<std::unique_ptr<GroupSlot>> groups;
  std::map<std::tuple<const Transform*, int, bool>, GroupSlot*> groupOf;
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
  std::vector<ColliderSlot*> found;
  std::vector<btCollisionObject*> candidates;

  BodySlot* bodyFor(const GameObject& g) const {
    auto it = bodyOf.find(&g);
    return it == bodyOf.end() ? nullptr : it->second;
  }

  ColliderSlot* colliderOf(const btCollisionObject* o, int index) const {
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
  bool visible(const btCollisionObject* o, uint32_t layers) const {
    const GameObject* g = nullptr;
    if (o->getUserIndex() == kUserCollider) g = &static_cast<ColliderSlot*>(o->getUserPointer())->c->gameObject();
    if (o->getUserIndex() == kUserBody) g = static_cast<BodySlot*>(o->getUserPointer())->obj;
    if (o->getUserIndex() == kUserGroup) {
      const auto* group = static_cast<GroupSlot*>(o->getUserPointer());
      return group->rootObject && group->layer >= 0 && group->layer < 32 && (layers & (1u << group->layer)) != 0;
    }
    return g && g->alive() && layerIn(*g, layers);
  }

  btTransform worldOf(const ColliderSlot& s) const {
    if (s.object) return s.object->getWorldTransform();
    if (s.group) return s.group->object->getWorldTransform() * s.rel;
    if (s.body && s.body->body && s.child >= 0)
      return s.body->body->getWorldTransform() * s.body->compound->getChildTransform(s.child);
    return standalonePose(*s.c);
  }

  bool contains(const ColliderSlot& s, const btVector3& p) const {
    return containsPoint(s.desc.kind, s.dims, worldOf(s), p);
  }

  // --- placing colliders and bodies in the Bullet world ---

  void detach(ColliderSlot& s) {
    forgetCarries(&s);
    if (s.object) {
      world.removeCollisionObject(s.object.get());
      s.object.reset();
      s.shape.reset();
      followers.erase(std::remove(followers.begin(), followers.end(), &s), followers.end());
    }
    if (s.group) leaveGroup(s);
    if (BodySlot* b = s.body) {
      b->parts.erase(std::remove(b->parts.begin(), b->parts.end(), &s), b->parts.end());
      std::replace(b->children.begin(), b->children.end(), &s, static_cast<ColliderSlot*>(nullptr));
      b->dirty = true;
      s.body = nullptr;
      s.child = -1;
    }
    s.follower = false;
  }

  void place(ColliderSlot& s) {
    detach(s);
    Collider& c = *s.c;
    s.desc = c.shape();
    s.center = c.center;
    s.trigger = c.isTrigger;
    BodySlot* b = bodyFor(c.gameObject());
    if (b && !s.trigger) {
      s.body = b;
      b->parts.push_back(&s);
      b->dirty = true;
      return;
    }
    if (!b) {
      joinGroup(s);
      return;
    }
    s.follower = true;
    followers.push_back(&s);
    const Transform& t = c.transform();
    s.scale = t.lossyScale();
    s.dims = scaledDims(s.desc, s.scale);
    s.shape = makeShape(s.desc.kind, s.dims);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setWorldTransform(standalonePose(c));
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    s.object->setActivationState(ISLAND_SLEEPING);  // moved by us, not by the solver
    s.object->setUserIndex(kUserCollider);
    s.object->setUserPointer(&s);
    s.poseKey = poseKeyOf(t);
    world.addCollisionObject(s.object.get(), kTrigger, kProbe);
  }

  void addToWorld(btCollisionObject* o, bool trigger) {
    if (trigger)
      world.addCollisionObject(o, kTrigger, kProbe);
    else
      world.addCollisionObject(o, kStatic, kDynamic | kQuery | kProbe);
  }

  void joinGroup(ColliderSlot& s) {
    const Collider& c = *s.c;
    const Transform& t = c.transform();
    const Transform& top = t.top();
    const int layer = c.gameObject().layer();
    GroupSlot*& g = groupOf[std::make_tuple(&top, layer, s.trigger)];
    if (!g) {
      auto made = std::make_unique<GroupSlot>();
      made->root = &top;
      made->rootObject = &top.gameObject();
      made->layer = layer;
      made->trigger = s.trigger;
      made->index = groups.size();
      made->compound = std::make_unique<btCompoundShape>(true);
      made->object = std::make_unique<btCollisionObject>();
      made->object->setCollisionShape(made->compound.get());
      made->object->setWorldTransform(bodyPose(top));
      made->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      made->object->setActivationState(ISLAND_SLEEPING);  // moved by us, not by the solver
      made->object->setUserIndex(kUserGroup);
      made->object->setUserPointer(made.get());
      made->rootStamp = top.worldStamp();
      made->rootScale = top.lossyScale();
      made->descendantsSeen = top.descendantVersion();
      g = made.get();
      groups.push_back(std::move(made));
    }
    // Relative to the root as it stands now; a group lagging behind its root is moved there by
    // its next update, this member included.
    poseUnder(c, top, s.rel, s.scale);
    s.dims = scaledDims(s.desc, s.scale);
    s.shape = makeShape(s.desc.kind, s.dims);
    s.prevRel = s.rel;
    s.ball = s.desc.kind == ShapeKind::Sphere && s.center == vec3(0.f);
    s.relKey = relKeyOf(t, top, s.ball);
    s.group = g;
    s.child = int(g->members.size());
    g->members.push_back(&s);
    g->compound->addChildShape(s.rel, s.shape.get());
    if (g->members.size() == 1)
      addToWorld(g->object.get(), g->trigger);
    else
      world.updateSingleAabb(g->object.get());
  }

  void leaveGroup(ColliderSlot& s) {
    GroupSlot& g = *s.group;
    const size_t i = size_t(s.child);
    // Bullet moves the last child into the gap; the member list follows it.
    g.compound->removeChildShapeByIndex(s.child);
    g.members[i] = g.members.back();
    g.members[i]->child = int(i);
    g.members.pop_back();
    s.group = nullptr;
    s.child = -1;
    s.shape.reset();
    regroup.erase(std::remove(regroup.begin(), regroup.end(), &s), regroup.end());
    if (!g.members.empty()) {
      g.compound->recalculateLocalAabb();
      world.updateSingleAabb(g.object.get());
      return;
    }
    world.removeCollisionObject(g.object.get());
    groupOf.erase(std::make_tuple(g.root, g.layer, g.trigger));
    const size_t at = g.index;
    if (at + 1 != groups.size()) {
      groups[at] = std::move(groups.back());
      groups[at]->index = at;
    }
    groups.pop_back();
  }

  // Brings one group up to date: members that moved within it, then the group as a whole.
  void updateGroup(GroupSlot& g) {
    if (!g.rootObject) return;  // its members went with it; the step's sync clears them out
    const Transform& root = *g.root;
    moved.clear();
    if (root.descendantVersion() != g.descendantsSeen) {
      g.descendantsSeen = root.descendantVersion();
      for (size_t i = 0; i < g.members.size(); ++i) {
        ColliderSlot& m = *g.members[i];
        if (m.life.expired()) continue;
        const uint64_t k = relKeyOf(m.c->transform(), root, m.ball);
        if (k == m.relKey) continue;
        btTransform rel;
        vec3 scale;
        if (!poseUnder(*m.c, root, rel, scale) || scale != m.scale) {
          regroup.push_back(&m);
          continue;
        }
        m.relKey = k;
        // A coin spinning in place changes nothing a sphere can show.
        if (m.desc.kind == ShapeKind::Sphere && (rel.getOrigin() - m.rel.getOrigin()).length2() < 1e-10f) continue;
        m.prevRel = m.rel;
        m.rel = rel;
        g.compound->updateChildTransform(int(i), rel, false);
        moved.push_back(&m);
      }
      if (!moved.empty()) g.compound->recalculateLocalAabb();
    }
    const uint64_t stamp = root.worldStamp();
    if (stamp == g.rootStamp && moved.empty()) return;
    if (stamp != g.rootStamp && root.lossyScale() != g.rootScale) {
      // Every member's size and place in the group change: build them all again.
      g.rootScale = root.lossyScale();
      for (ColliderSlot* m : g.members) regroup.push_back(m);
    }
    g.rootStamp = stamp;
    const btTransform was = g.object->getWorldTransform();
    const btTransform now = bodyPose(root);
    g.object->setWorldTransform(now);
    world.updateSingleAabb(g.object.get());
    if (!g.trigger)
      for (const Carry& c : carries)
        if (c.onto->group == &g) carry(*c.body, (now * c.onto->rel) * (was * c.onto->prevRel).inverse());
    for (ColliderSlot* m : moved) m->prevRel = m->rel;
  }

  void placeRegrouped() {
    while (!regroup.empty()) {
      ColliderSlot* m = regroup.back();
      regroup.pop_back();
      place(*m);
    }
  }

  void rebuild(BodySlot& b) {
    if (b.body) world.removeRigidBody(b.body.get());
    Rigidbody& rb = *b.rb;
    Transform& t = b.obj->transform();
    const BodySlot::Settings s = settingsOf(rb);
    b.scale = t.lossyScale();

    auto compound = std::make_unique<btCompoundShape>(true, int(b.parts.size()));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    b.children = b.parts;
    for (size_t i = 0; i < b.parts.size(); ++i) {
      ColliderSlot& p = *b.parts[i];
      p.desc = p.c->shape();
      p.center = p.c->center;
      p.scale = b.scale;
      p.dims = scaledDims(p.desc, b.scale);
      p.child = int(i);
      shapes.push_back(makeShape(p.desc.kind, p.dims));
      btTransform local(btQuaternion::getIdentity(), bt(p.c->center * b.scale));
      compound->addChildShape(local, shapes.back().get());
    }
    if (!s.kinematic && !(s.mass > 0.f)) logLine("Rigidbody on " + b.obj->path() + ": mass must be positive");
    const float mass = s.kinematic ? 0.f : std::max(s.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.f && !b.parts.empty()) compound->calculateLocalInertia(mass, inertia);

    const btTransform pose = bodyPose(t);
    auto motion = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), compound.get(), inertia);
    info.m_linearDamping = linearDamping(s.drag);
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserIndex(kUserBody);
    body->setUserPointer(&b);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (s.kinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    const btVector3 linear(s.fx ? 0.f : 1.f, s.fy ? 0.f : 1.f, s.fz ? 0.f : 1.f);
    body->setLinearFactor(linear);
    body->setAngularFactor(s.fr ? 0.f : 1.f);
    if (s.kinematic)
      world.addRigidBody(body.get(), kKinematic, kDynamic | kQuery | kProbe);
    else
      world.addRigidBody(body.get(), kDynamic, kSolid | kQuery | kProbe);
    // After adding: the world would overwrite it otherwise.
    body->setGravity(s.gravity && !s.kinematic ? world.getGravity() : btVector3(0, 0, 0));
    if (s.kinematic)
      rb.velocity = vec3(0.f);
    else
      body->setLinearVelocity(bt(rb.velocity) * linear);

    b.body = std::move(body);
    b.motion = std::move(motion);
    b.compound = std::move(compound);
    b.childShapes = std::move(shapes);
    b.applied = s;
    b.lastVelocity = rb.velocity;
    b.poseKey = poseKeyOf(t);
    b.dirty = false;
  }

  void followTransform(ColliderSlot& s) {
    const Transform& t = s.c->transform();
    uint64_t k = poseKeyOf(t);
    if (k == s.poseKey) return;
    if (t.lossyScale() != s.scale) {
      regroup.push_back(&s);  // built again at its new size once the walk is done
      return;
    }
    s.poseKey = k;
    s.object->setWorldTransform(standalonePose(*s.c));
    world.updateSingleAabb(s.object.get());
  }

  // Moves a body by the motion of what it stands on, so a sinking, turning piece takes it along
  // instead of dropping away from under it every step. Frozen axes stay as they are.
  void carry(BodySlot& b, const btTransform& delta) {
    if (b.carriedIn == syncCount || b.dirty || !b.body || b.applied.kinematic) return;
    b.carriedIn = syncCount;
    Transform& t = b.obj->transform();
    btTransform pose = delta * b.body->getWorldTransform();
    if (b.applied.fr) pose.setBasis(b.body->getWorldTransform().getBasis());
    vec3 p = gv(pose.getOrigin());
    const vec3 was = gv(b.body->getWorldTransform().getOrigin());
    if (b.applied.fx) p.x = was.x;
    if (b.applied.fy) p.y = was.y;
    if (b.applied.fz) p.z = was.z;
    pose.setOrigin(bt(p));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    world.updateSingleAabb(b.body.get());
    t.setPosition(p);
    if (!b.applied.fr) t.setRotation(gq(pose.getRotation()));
    b.poseKey = poseKeyOf(t);
  }

  void forgetCarries(const void* slot) {
    carries.erase(std::remove_if(carries.begin(), carries.end(),
                                 [slot](const Carry& c) { return c.onto == slot || c.body == slot; }),
                  carries.end());
  }

  void removeCollider(ColliderSlot& s) {
    forgetCarries(&s);
    detach(s);
    PhysicsWorld::unlink(*s.c);
    size_t i = s.index;
    if (i + 1 != colliders.size()) {
      colliders[i] = std::move(colliders.back());
      colliders[i]->index = i;
    }
    colliders.pop_back();
  }

  void removeBody(BodySlot& b) {
    forgetCarries(&b);
    if (b.body) world.removeRigidBody(b.body.get());
    bodyOf.erase(b.obj);
    auto parts = b.parts;
    for (ColliderSlot* p : parts) detach(*p);  // placed again, on their own, by the next sync
    structureDirty = true;
    PhysicsWorld::unlink(*b.rb);
    size_t i = b.index;
    if (i + 1 != bodies.size()) {
      bodies[i] = std::move(bodies.back());
      bodies[i]->index = i;
    }
    bodies.pop_back();
  }

  // Brings the Bullet world up to date with the scene: gone components, switched triggers,
  // changed shapes and settings, moved transforms. Cheap when nothing changed.
  void sync() {
    ++syncCount;
    for (size_t i = bodies.size(); i-- > 0;)
      if (bodies[i]->life.expired()) removeBody(*bodies[i]);
    for (size_t i = colliders.size(); i-- > 0;)
      if (colliders[i]->life.expired()) removeCollider(*colliders[i]);

    for (auto& up : colliders) {
      ColliderSlot& s = *up;
      const Collider& c = *s.c;
      bool replace = (!s.object && !s.body && !s.group) || c.isTrigger != s.trigger || c.center != s.center ||
                     !(c.shape() == s.desc) || (s.group && c.gameObject().layer() != s.group->layer);
      if (!replace && structureDirty) {
        bool hasBody = bodyFor(c.gameObject()) != nullptr;
        replace = s.trigger ? s.follower != hasBody : (s.body != nullptr) != hasBody;
      }
      if (replace) place(s);
    }
    structureDirty = false;
    syncLayers(kAllLayers, nullptr);
  }

  static bool changedShape(const ColliderSlot& s) {
    const Collider& c = *s.c;
    return c.isTrigger != s.trigger || c.center != s.center || !(c.shape() == s.desc);
  }

  static bool groupIn(const GroupSlot& g, uint32_t layers) {
    return g.layer >= 0 && g.layer < 32 && (layers & (1u << g.layer)) != 0;
  }

  // Brings the colliders and bodies of the given layers up to date. A query runs this alone: the
  // hazards ask every frame for the egg's layer, which then costs nothing for the tower's pieces.
  // A collider moved to another layer, or a body joining, is taken up by the step's whole sync.
  // A query also takes up switched triggers and changed shapes, of the groups whose box meets
  // the box it searches (`lo`..`hi`): the others cannot change its answer, short of a collider
  // grown from afar into it, which the next step's sync takes up.
  struct Region {
    btVector3 lo, hi;
  };
  void syncLayers(uint32_t layers, const Region* query) {
    for (ColliderSlot* s : followers)
      if (!s->life.expired() && layerIn(s->c->gameObject(), layers)) followTransform(*s);
    for (size_t i = 0; i < groups.size(); ++i)
      if (groupIn(*groups[i], layers)) updateGroup(*groups[i]);
    placeRegrouped();
    if (query) {
      for (ColliderSlot* s : followers)
        if (!s->life.expired() && changedShape(*s)) regroup.push_back(s);
      for (auto& g : groups) {
        if (!groupIn(*g, layers) || g->members.empty()) continue;
        const btBroadphaseProxy* box = g->object->getBroadphaseHandle();
        if (box && !TestAabbAgainstAabb2(box->m_aabbMin, box->m_aabbMax, query->lo, query->hi)) continue;
        for (ColliderSlot* m : g->members)
          if (!m->life.expired() && changedShape(*m)) regroup.push_back(m);
      }
      placeRegrouped();
    }

    for (auto& up : bodies) {
      BodySlot& b = *up;
      if (b.life.expired() || !layerIn(*b.obj, layers)) continue;
      if (b.dirty || !(settingsOf(*b.rb) == b.applied)) {
        rebuild(b);
        continue;
      }
      const Transform& t = b.obj->transform();
      uint64_t k = poseKeyOf(t);
      if (k == b.poseKey) continue;
      if (t.lossyScale() != b.scale) {
        rebuild(b);
        continue;
      }
      b.poseKey = k;
      const btTransform pose = bodyPose(t);
      // Kinematic bodies move through their motion state (Bullet derives their velocity from it);
      // a dynamic body written from outside is teleported and keeps its velocity.
      b.motion->m_graphicsWorldTrans = pose;
      b.body->setWorldTransform(pose);
      if (!b.applied.kinematic) b.body->setInterpolationWorldTransform(pose);
      world.updateSingleAabb(b.body.get());
    }
  }

  // --- the step ---

  void step(float dt) {
    sync();
    for (auto& up : bodies) {
      BodySlot& b = *up;
      Rigidbody& rb = *b.rb;
      vec3 acc(0.f), dv(0.f);
      PhysicsWorld::takeForces(rb, acc, dv);
      btRigidBody& body = *b.body;
      if (b.applied.kinematic) continue;
      const btVector3 lf = body.getLinearFactor();
      if (rb.velocity != b.lastVelocity) body.setLinearVelocity(bt(rb.velocity) * lf);
      if (dv != vec3(0.f)) body.setLinearVelocity(body.getLinearVelocity() + bt(dv) * lf);
      if (acc != vec3(0.f) && body.getInvMass() > 0.f) body.applyCentralForce(bt(acc) / body.getInvMass());
      b.preStepVelocity = gv(body.getLinearVelocity());
    }

    world.stepSimulation(dt, 0, dt);

    for (auto& up : bodies) {
      BodySlot& b = *up;
      Rigidbody& rb = *b.rb;
      btRigidBody& body = *b.body;
      if (b.applied.kinematic) {
        b.preStepVelocity = gv(body.getLinearVelocity());
        rb.velocity = vec3(0.f);
        b.lastVelocity = rb.velocity;
        continue;
      }
      Transform& t = b.obj->transform();
      btTransform wt = body.getWorldTransform();
      vec3 p = gv(wt.getOrigin());
      if (b.applied.fx || b.applied.fy || b.applied.fz) {
        const vec3 was = t.position();
        if (b.applied.fx) p.x = was.x;
        if (b.applied.fy) p.y = was.y;
        if (b.applied.fz) p.z = was.z;
        wt.setOrigin(bt(p));
        body.setWorldTransform(wt);
      }
      t.setPosition(p);
      if (!b.applied.fr) t.setRotation(gq(wt.getRotation()));
      b.poseKey = poseKeyOf(t);
      rb.velocity = gv(body.getLinearVelocity());
      b.lastVelocity = rb.velocity;
    }
    for (ColliderSlot* f : followers) followTransform(*f);
    placeRegrouped();

    findContacts();
    findTriggers();
    deliver();
  }

  // --- reports ---

  vec3 velocityOf(const ColliderSlot& s) const { return s.body ? s.body->preStepVelocity : vec3(0.f); }

  void findContacts() {
    contactsNow.clear();
    carries.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& p = m->getContactPoint(j);
        if (p.getDistance() > kTouching) continue;
        ColliderSlot* ca = colliderOf(a, p.m_index0);
        ColliderSlot* cb = colliderOf(b, p.m_index1);
        if (!ca || !cb || &ca->c->gameObject() == &cb->c->gameObject()) continue;
        noteCarry(*ca, *cb);
        noteCarry(*cb, *ca);
        vec3 point = gv((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        vec3 normal = gv(p.m_normalWorldOnB);
        if (ca->id > cb->id) {
          std::swap(ca, cb);
          normal = -normal;
        }
        contactsNow.push_back({pairKey(ca->id, cb->id), ca->c, cb->c, ca->life, cb->life, p.getDistance(), point,
                               normal, velocityOf(*ca), velocityOf(*cb)});
      }
    }
    std::sort(contactsNow.begin(), contactsNow.end(), [](const ContactPair& x, const ContactPair& y) {
      return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    contactsNow.erase(std::unique(contactsNow.begin(), contactsNow.end(),
                                  [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; }),
                      contactsNow.end());
    contactEnters.clear();
    for (const ContactPair& c : contactsNow)
      if (!std::binary_search(touching.begin(), touching.end(), c.key)) contactEnters.push_back(c);
    touching.clear();
    for (const ContactPair& c : contactsNow) touching.push_back(c.key);
  }

  void noteCarry(ColliderSlot& under, ColliderSlot& on) {
    if (!under.group || under.trigger || !on.body || on.body->applied.kinematic) return;
    for (const Carry& c : carries)
      if (c.onto == &under && c.body == on.body) return;
    carries.push_back({&under, on.body});
  }

  struct ProbeCallback final : btCollisionWorld::ContactResultCallback {
    Impl* impl = nullptr;
    const btCollisionObject* self = nullptr;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0.f) return 0;
      const bool swapped = w0->getCollisionObject() != self;
      ColliderSlot* mine = impl->colliderOf(swapped ? w1->getCollisionObject() : w0->getCollisionObject(),
                                            swapped ? i1 : i0);
      ColliderSlot* other = impl->colliderOf(swapped ? w0->getCollisionObject() : w1->getCollisionObject(),
                                             swapped ? i0 : i1);
      if (!mine || !other || (!mine->trigger && !other->trigger)) return 0;
      if (&mine->c->gameObject() == &other->c->gameObject()) return 0;
      if (mine->id > other->id) std::swap(mine, other);
      impl->triggersNow.push_back({pairKey(mine->id, other->id), mine->c, other->c, mine->life, other->life});
      return 0;
    }
  };

  void probe(btCollisionObject* obj, int mask) {
    ProbeCallback cb;
    cb.impl = this;
    cb.self = obj;
    cb.m_collisionFilterGroup = kProbe;
    cb.m_collisionFilterMask = mask;
    world.contactTest(obj, cb);
  }

  void findTriggers() {
    triggersNow.clear();
    // Every trigger pair has a body on one side, so probing from the bodies finds them all.
    for (auto& b : bodies)
      if (!b->children.empty()) probe(b->body.get(), kTrigger);
    for (ColliderSlot* f : followers) probe(f->object.get(), kTrigger | kSolid);
    auto byKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; };
    std::sort(triggersNow.begin(), triggersNow.end(), byKey);
    triggersNow.erase(std::unique(triggersNow.begin(), triggersNow.end(),
                                  [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                      triggersNow.end());
    triggerExits.clear();
    triggerEnters.clear();
    std::set_difference(triggers.begin(), triggers.end(), triggersNow.begin(), triggersNow.end(),
                        std::back_inserter(triggerExits), byKey);
    std::set_difference(triggersNow.begin(), triggersNow.end(), triggers.begin(), triggers.end(),
                        std::back_inserter(triggerEnters), byKey);
    triggers.swap(triggersNow);
  }

  template <class Fn>
  static void sendTo(Collider& receiver, Fn&& hook) {
    if (!receiver.alive()) return;
    GameObject& g = receiver.gameObject();
    for (size_t i = 0; i < g.components().size(); ++i) {
      if (!g.alive() || !g.activeInHierarchy()) return;
      Component* c = g.components()[i].get();
      if (c->alive() && c->created()) hook(*c);
    }
  }

  // Both colliders must be alive when a pair's turn comes; within the pair the second side hears
  // of it even if the first side's hooks destroyed something (a coin taken by the egg).
  void deliver() {
    // Hooks may add or remove colliders and query the world: work from copies.
    auto exits = triggerExits;
    auto enters = triggerEnters;
    auto contacts = contactEnters;
    for (auto& p : exits) {
      if (p.la.expired() || p.lb.expired()) continue;
      sendTo(*p.a, [&](Component& c) { c.onTriggerExit(*p.b); });
      sendTo(*p.b, [&](Component& c) { c.onTriggerExit(*p.a); });
    }
    for (auto& p : enters) {
      if (p.la.expired() || p.lb.expired()) continue;
      sendTo(*p.a, [&](Component& c) { c.onTriggerEnter(*p.b); });
      sendTo(*p.b, [&](Component& c) { c.onTriggerEnter(*p.a); });
    }
    for (auto& p : contacts) {
      if (p.la.expired() || p.lb.expired()) continue;
      GameObject& ga = p.a->gameObject();
      GameObject& gb = p.b->gameObject();
      Collision forA{p.b, &gb, p.point, p.normalOnB, p.velA - p.velB};
      Collision forB{p.a, &ga, p.point, -p.normalOnB, p.velB - p.velA};
      sendTo(*p.a, [&](Component& c) { c.onCollisionEnter(forA); });
      sendTo(*p.b, [&](Component& c) { c.onCollisionEnter(forB); });
    }
  }

  // --- queries ---

  struct RayCallback final : btCollisionWorld::RayResultCallback {
    const Impl* impl = nullptr;
    uint32_t layers = kAllLayers;
    btVector3 from;
    btVector3 normal;
    ColliderSlot* best = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!RayResultCallback::needsCollision(proxy)) return false;
      return impl->visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), layers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      ColliderSlot* s = impl->colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      if (!s || s->trigger || s->life.expired() || r.m_hitFraction > m_closestHitFraction || impl->contains(*s, from))
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      best = s;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  };

  struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    Impl* impl = nullptr;
    const btCollisionObject* self = nullptr;
    uint32_t layers = kAllLayers;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ContactResultCallback::needsCollision(proxy)) return false;
      return impl->visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), layers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0.f) return 0;
      const bool swapped = w0->getCollisionObject() == self;
      ColliderSlot* s = impl->colliderOf(swapped ? w1->getCollisionObject() : w0->getCollisionObject(),
                                         swapped ? i1 : i0);
      if (s && !s->trigger && !s->life.expired()) impl->found.push_back(s);
      return 0;
    }
  };
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
  // The engine steps the world it finds here in every fixed step.
  scene_.services().provide<PhysicsWorld>(this);
  // Pick up whatever is already live (a world created after the scene was loaded).
  for (auto& o : scene_.objects()) {
    if (!o->alive() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->isActiveAndEnabled() || !c->created()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) add(*rb);
      if (auto* col = dynamic_cast<Collider*>(c.get())) add(*col);
    }
  }
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& c : impl_->colliders) unlink(*c->c);
  for (auto& b : impl_->bodies) unlink(*b->rb);
  scene_.services().withdraw(this);
}

void PhysicsWorld::unlink(Collider& c) { c.slot_ = nullptr; }
void PhysicsWorld::unlink(Rigidbody& rb) { rb.slot_ = nullptr; }
void PhysicsWorld::takeForces(Rigidbody& rb, vec3& acceleration, vec3& velocityChange) {
  acceleration = rb.pendingAcceleration_;
  velocityChange = rb.pendingVelocityChange_;
  rb.pendingAcceleration_ = vec3(0.f);
  rb.pendingVelocityChange_ = vec3(0.f);
}

void PhysicsWorld::step(float dt) {
  if (dt > 0.f) impl_->step(dt);
}

vec3 PhysicsWorld::gravity() const { return gv(impl_->world.getGravity()); }

void PhysicsWorld::add(Collider& c) {
  if (c.slot_ || !c.alive()) return;
  auto s = std::make_unique<ColliderSlot>();
  s->c = &c;
  s->life = c.lifeView();
  s->id = impl_->nextId++;
  s->index = impl_->colliders.size();
  c.slot_ = s.get();
  impl_->colliders.push_back(std::move(s));
  impl_->place(*c.slot_);
}

void PhysicsWorld::remove(Collider& c) {
  if (c.slot_) impl_->removeCollider(*c.slot_);
}

void PhysicsWorld::add(Rigidbody& rb) {
  if (rb.slot_ || !rb.alive()) return;
  GameObject& g = rb.gameObject();
  if (impl_->bodyFor(g)) {
    logLine("second Rigidbody on " + g.path() + " ignored");
    return;
  }
  auto b = std::make_unique<BodySlot>();
  b->rb = &rb;
  b->life = rb.lifeView();
  b->obj = &g;
  b->index = impl_->bodies.size();
  rb.slot_ = b.get();
  impl_->bodyOf[&g] = b.get();
  impl_->bodies.push_back(std::move(b));
  impl_->structureDirty = true;
}

void PhysicsWorld::remove(Rigidbody& rb) {
  if (rb.slot_) impl_->removeBody(*rb.slot_);
}

bool PhysicsWorld::raycast(vec3 origin, vec3 dir, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
  hit = RaycastHit{};
  const float len = glm::length(dir);
  if (!(len > 1e-8f) || !(maxDistance > 0.f)) return false;
  const float dist = std::min(maxDistance, 1e6f);
  const vec3 d = dir / len;
  const btVector3 from = bt(origin), to = bt(origin + d * dist);
  Impl::Region region{from, from};
  region.lo.setMin(to);
  region.hi.setMax(to);
  impl_->syncLayers(layerMask, &region);
  Impl::RayCallback cb;
  cb.impl = impl_.get();
  cb.layers = layerMask;
  cb.from = from;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kSolid;
  impl_->world.rayTest(from, to, cb);
  if (!cb.best) return false;
  hit.collider = cb.best->c;
  hit.distance = cb.m_closestHitFraction * dist;
  hit.point = origin + d * hit.distance;
  hit.normal = glm::normalize(gv(cb.normal));
  return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(vec3 centre, float radius, uint32_t layerMask) {
  std::vector<Collider*> out;
  overlapSphere(centre, radius, layerMask, out);
  return out;
}

void PhysicsWorld::overlapSphere(vec3 centre, float radius, uint32_t layerMask, std::vector<Collider*>& out) {
  out.clear();
  if (!(radius > 0.f)) return;  // a point query would only find what contains it, which never counts
  const Impl::Region region{bt(centre - vec3(radius)), bt(centre + vec3(radius))};
  impl_->syncLayers(layerMask, &region);
  btSphereShape sphere(radius);
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(centre)));
  Impl::OverlapCallback cb;
  cb.impl = impl_.get();
  cb.self = &query;
  cb.layers = layerMask;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kSolid;
  auto& found = impl_->found;
  found.clear();
  // A hazard asks for the egg's layer alone: a handful of objects there, tested one by one, cost
  // less than a walk of the broadphase tree that holds the whole tower.
  auto& few = impl_->candidates;
  few.clear();
  for (auto& b : impl_->bodies)
    if (!b->parts.empty() && b->body && impl_->visible(b->body.get(), layerMask)) few.push_back(b->body.get());
  for (auto& g : impl_->groups)
    if (!g->trigger && !g->members.empty() && impl_->visible(g->object.get(), layerMask)) few.push_back(g->object.get());
  if (few.size() > 8) {
    impl_->world.contactTest(&query, cb);
  } else {
    for (btCollisionObject* o : few) {
      btVector3 omin, omax;
      o->getCollisionShape()->getAabb(o->getWorldTransform(), omin, omax);
      if (TestAabbAgainstAabb2(omin, omax, region.lo, region.hi)) impl_->world.contactPairTest(&query, o, cb);
    }
  }
  std::sort(found.begin(), found.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const btVector3 c = bt(centre);
  for (ColliderSlot* s : found)
    if (!impl_->contains(*s, c)) out.push_back(s->c);
}

}  // namespace egg
