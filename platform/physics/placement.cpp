// Placing colliders and bodies in the Bullet world: a solid collider on an object with a
// Rigidbody is part of that body's compound, a trigger there follows it on its own, any other
// collider joins its top object's static group. Also the step's structural sync.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/pose_keys.hpp"

namespace egg {

using namespace physics_detail;

namespace {

// Floor for a dynamic body's mass. Bullet takes mass 0 to mean static, so a zero or negative mass
// is raised to this and the body still moves.
constexpr float kMinMass = 1e-4f;

// Drag as "lose drag*dt of the speed per step", in Bullet's damping form (1-d)^dt.
float linearDamping(float drag) {
  const float dt = static_cast<float>(Time::kFixedDelta);
  // With a step of 0.02 and drag 2, keep is 0.96 and the result 1 - 0.96^50, about 0.87; Bullet's
  // (1 - 0.87)^0.02 gives 0.96 back. Once drag * dt reaches 1, keep is 0 and the damping 1, a full
  // stop.
  float keep = std::max(0.f, 1.f - drag * dt);
  return std::clamp(1.f - std::pow(keep, 1.f / dt), 0.f, 1.f);
}

}  // namespace

// Takes the slot out of whatever holds it, be it its own object, a group or a body, but leaves it
// in the colliders list. Each holder is tested first, so a slot that has none passes through
// unharmed.
void PhysicsWorld::Impl::detach(ColliderSlot& s) {
  forgetCarries(&s);
  if (s.object) {
    forgetPairsOf(s.object.get());
    world.removeCollisionObject(s.object.get());
    // The object goes before its shape, which it refers to by plain pointer.
    s.object.reset();
    s.shape.reset();
    followers.erase(std::remove(followers.begin(), followers.end(), &s), followers.end());
  }
  if (s.group) leaveGroup(s);
  if (BodySlot* b = s.body) {
    b->parts.erase(std::remove(b->parts.begin(), b->parts.end(), &s), b->parts.end());
    // Nulled, not erased: the compound keeps its child until the rebuild, and the later children
    // must stay at their indices for colliderOf.
    std::replace(b->children.begin(), b->children.end(), &s, static_cast<ColliderSlot*>(nullptr));
    b->dirty = true;
    s.body = nullptr;
    s.child = -1;
  }
  s.follower = false;
}

// Starts with detach, so it serves both a new slot and one that has to change holder. A solid part
// of a body is only listed here; its shape and child index come from rebuild.
void PhysicsWorld::Impl::place(ColliderSlot& s) {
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

void PhysicsWorld::Impl::rebuild(BodySlot& b) {
  if (b.body) {
    forgetPairsOf(b.body.get());
    world.removeRigidBody(b.body.get());
  }
  Rigidbody& rb = *b.rb;
  Transform& t = b.obj->transform();
  const BodySlot::Settings s = settingsOf(rb);
  b.scale = t.lossyScale();

  auto compound = std::make_unique<btCompoundShape>(true, int(b.parts.size()));
  std::vector<std::unique_ptr<btCollisionShape>>& shapes = rebuiltShapes;
  shapes.clear();
  // Child i of the new compound is children[i]. The copy also drops the nulls that detach left.
  b.children = b.parts;
  for (size_t i = 0; i < b.parts.size(); ++i) {
    ColliderSlot& p = *b.parts[i];
    p.desc = p.c->shape();
    p.center = p.c->center;
    p.scale = b.scale;
    p.dims = scaledDims(p.desc, b.scale);
    p.child = int(i);
    shapes.push_back(makeShape(p.desc.kind, p.dims));
    // The compound itself is not scaled, so the offset is: a centre of (0, 1, 0) under scale 2
    // sits at (0, 2, 0).
    btTransform local(btQuaternion::getIdentity(), bt(p.c->center * b.scale));
    compound->addChildShape(local, shapes.back().get());
  }
  if (!s.kinematic && !(s.mass > 0.f)) logLine("Rigidbody on " + b.obj->path() + ": mass must be positive");
  const float mass = s.kinematic ? 0.f : std::max(s.mass, kMinMass);
  btVector3 inertia(0, 0, 0);
  // Without parts the inertia stays zero, which Bullet reads as a body that no torque can turn.
  if (mass > 0.f && !b.parts.empty()) compound->calculateLocalInertia(mass, inertia);

  const btTransform pose = bodyPose(t);
  auto motion = std::make_unique<btDefaultMotionState>(pose);
  btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), compound.get(), inertia);
  info.m_linearDamping = linearDamping(s.drag);
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserIndex(kUserBody);
  body->setUserPointer(&b);
  // The body never falls asleep, so a velocity that step sets on it takes effect without waking it
  // first.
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

  // The old body is destroyed here, while the motion state and compound it points to still exist.
  b.body = std::move(body);
  b.motion = std::move(motion);
  b.compound = std::move(compound);
  // The old shapes go last, after the compound that held them, and the list keeps its storage.
  std::swap(b.childShapes, shapes);
  shapes.clear();
  b.applied = s;
  // Equal to rb.velocity, so the next step sets the velocity again only if someone changes it in
  // between.
  b.lastVelocity = rb.velocity;
  b.poseKey = poseKeyOf(t);
  b.dirty = false;
}

void PhysicsWorld::Impl::removeCollider(ColliderSlot& s) {
  forgetCarries(&s);
  detach(s);
  PhysicsWorld::unlink(*s.c);
  size_t i = s.index;
  std::unique_ptr<ColliderSlot> gone = std::move(colliders[i]);
  // The last slot fills the hole: removing index 1 of 5 moves slot 4 to 1 and corrects its index.
  // Order in the list is not kept.
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
  spareColliders.push_back(std::move(gone));
}

void PhysicsWorld::Impl::removeBody(BodySlot& b) {
  forgetCarries(&b);
  if (b.body) {
    forgetPairsOf(b.body.get());
    world.removeRigidBody(b.body.get());
  }
  bodyOf.erase(b.obj);
  // A copy, because detach erases from b.parts while the loop runs.
  auto parts = b.parts;
  for (ColliderSlot* p : parts) detach(*p);  // placed again, on their own, by the next sync
  // Triggers that followed this body still own an object, so only the structural check in sync
  // notices that they now belong in a group.
  structureDirty = true;
  PhysicsWorld::unlink(*b.rb);
  size_t i = b.index;
  // Either this move or the pop_back below destroys b, so everything that reads it comes before.
  if (i + 1 != bodies.size()) {
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
  }
  bodies.pop_back();
}

// Brings the Bullet world up to date with the scene: gone components, switched triggers,
// changed shapes and settings, moved transforms. Cheap when nothing changed.
void PhysicsWorld::Impl::sync() {
  ++syncCount;
  // Runs backwards because a removal moves the last entry into the hole, and that entry has then
  // already been checked.
  for (size_t i = bodies.size(); i-- > 0;)
    if (bodies[i]->life.expired()) removeBody(*bodies[i]);
  for (size_t i = colliders.size(); i-- > 0;)
    if (colliders[i]->life.expired()) removeCollider(*colliders[i]);

  for (auto& up : colliders) {
    ColliderSlot& s = *up;
    const Collider& c = *s.c;
    bool replace = (!s.object && !s.body && !s.group) || c.isTrigger != s.trigger || c.center != s.center ||
                   !c.hasShape(s.desc) || (s.group && c.gameObject().layer() != s.group->layer);
    // Looks up bodies only after one came or went. A solid in a static group whose object gains a
    // Rigidbody has no s.body while hasBody is true, so it is placed again, into the body.
    if (!replace && structureDirty) {
      bool hasBody = bodyFor(c.gameObject()) != nullptr;
      replace = s.trigger ? s.follower != hasBody : (s.body != nullptr) != hasBody;
    }
    if (replace) place(s);
  }
  structureDirty = false;
  syncLayers(kAllLayers, nullptr);
}

}  // namespace egg
