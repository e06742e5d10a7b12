// Keeping the Bullet world's poses in step with the scene at the cost of a key compare for what
// did not move, and carrying dynamic bodies along with the static colliders they rest on.
#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/pose_keys.hpp"

namespace egg {

using namespace physics_detail;

namespace {

bool changedShape(const ColliderSlot& s) {
  const Collider& c = *s.c;
  return c.isTrigger != s.trigger || c.center != s.center || !c.hasShape(s.desc);
}

}  // namespace

// Brings the colliders and bodies of the given layers up to date. A query runs this alone: the
// hazards ask every frame for the egg's layer, which then costs nothing for the tower's pieces.
// A collider moved to another layer, or a body joining, is taken up by the step's whole sync.
// A query also takes up switched triggers and changed shapes, of the groups whose box meets
// the box it searches (`lo`..`hi`): the others cannot change its answer, short of a collider
// grown from afar into it, which the next step's sync takes up.
void PhysicsWorld::Impl::syncLayers(uint32_t layers, const Region* query) {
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

void PhysicsWorld::Impl::followTransform(ColliderSlot& s) {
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

void PhysicsWorld::Impl::placeRegrouped() {
  while (!regroup.empty()) {
    ColliderSlot* m = regroup.back();
    regroup.pop_back();
    place(*m);
  }
}

// Moves a body by the motion of what it stands on, so a sinking, turning piece takes it along
// instead of dropping away from under it every step. Frozen axes stay as they are.
void PhysicsWorld::Impl::carry(BodySlot& b, const btTransform& delta) {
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

void PhysicsWorld::Impl::noteCarry(ColliderSlot& under, ColliderSlot& on) {
  if (!under.group || under.trigger || !on.body || on.body->applied.kinematic) return;
  for (const Carry& c : carries)
    if (c.onto == &under && c.body == on.body) return;
  carries.push_back({&under, on.body});
}

void PhysicsWorld::Impl::forgetCarries(const void* slot) {
  carries.erase(std::remove_if(carries.begin(), carries.end(),
                               [slot](const Carry& c) { return c.onto == slot || c.body == slot; }),
                carries.end());
}

}  // namespace egg
