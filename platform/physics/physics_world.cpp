#include "platform/physics/physics_world.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/bullet_memory.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/pose_keys.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

using namespace physics_detail;

namespace {

// Bullet's default pools hold 4096 contact manifolds and pair algorithms (about 4 MB, most of it
// touched at start); a run has one body and a few dozen pairs. Past the pools Bullet takes memory
// from the heap, so a smaller pool only costs speed if a scene ever needs more.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

// Room for the most a run of the tower holds at once, with a margin, taken when the world is
// made so that play never grows a list: pieces, their groups and the pairs the probes meet.
constexpr size_t kColliders = 1024;
constexpr size_t kGroups = 64;
constexpr size_t kGroupMembers = 64;
constexpr size_t kPairs = 256;

}  // namespace

void PhysicsWorld::Impl::reserveForPlay() {
  colliders.reserve(kColliders);
  spareColliders.reserve(kColliders);
  groups.reserve(kGroups);
  spareGroups.reserve(kGroups);
  spareGroupNodes.reserve(kGroups);
  // Spare groups with their member lists sized: a piece's group is one of these, not a new one.
  while (spareGroups.size() < kGroups) {
    auto g = std::make_unique<GroupSlot>();
    g->members.reserve(kGroupMembers);
    spareGroups.push_back(std::move(g));
  }
  followers.reserve(kGroups);
  regroup.reserve(kColliders);
  moved.reserve(kColliders);
  carries.reserve(kGroups);
  for (auto* list : {&triggers, &triggersNow, &triggerExits, &triggerEnters, &exitsSent, &entersSent})
    list->reserve(kPairs);
  touching.reserve(kPairs);
  for (auto* list : {&contactsNow, &contactEnters, &contactsSent}) list->reserve(kPairs);
  found.reserve(kPairs);
  candidates.reserve(kPairs);
  keptPairs.reserve(kPairs);
  pairCandidates.reserve(kPairs);
}

PhysicsWorld::Impl::Impl() : config(poolSizes()) {
  useRecycledBulletMemory();
  reserveForPlay();
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);  // static pieces update their own boxes when they move
  // The whole tower moves every step: finding new pairs once in the step's broadphase pass is
  // far cheaper than a tree search for every collider as it moves.
  broadphase.m_deferedcollide = true;
}

PhysicsWorld::Impl::~Impl() {
  forgetAllPairs();
  for (auto& b : bodies)
    if (b->body) world.removeRigidBody(b->body.get());
  for (auto& c : colliders)
    if (c->object) world.removeCollisionObject(c->object.get());
  for (auto& g : groups)
    if (!g->members.empty()) world.removeCollisionObject(g->object.get());
}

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

void PhysicsWorld::add(Collider& c) {
  if (c.slot_ || !c.alive()) return;
  std::unique_ptr<ColliderSlot> s;
  if (impl_->spareColliders.empty()) {
    s = std::make_unique<ColliderSlot>();
  } else {
    s = std::move(impl_->spareColliders.back());
    impl_->spareColliders.pop_back();
    *s = ColliderSlot{};
  }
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

vec3 PhysicsWorld::gravity() const { return gv(impl_->world.getGravity()); }

// --- the step: transforms in, simulate, poses out, reports ---

void PhysicsWorld::step(float dt) {
  if (dt > 0.f) impl_->step(dt);
}

void PhysicsWorld::Impl::step(float dt) {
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

}  // namespace egg
