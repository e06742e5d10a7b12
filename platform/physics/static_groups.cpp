// Static colliders grouped by top object, layer and kind: one compound each in the Bullet world,
// moved as a whole when its top moves, a member updated only when something below the top moved.
#include <algorithm>
#include <tuple>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/pose_keys.hpp"

namespace egg {

using namespace physics_detail;

namespace {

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

// Solid and trigger groups under one top watch apart: the coins spinning in a piece's trigger
// group leave the walk over its solid blocks be.
unsigned watchKind(bool trigger) { return trigger ? 1u : 0u; }

}  // namespace

void PhysicsWorld::Impl::addToWorld(btCollisionObject* o, bool trigger) {
  if (trigger)
    world.addCollisionObject(o, kTrigger, kProbe);
  else
    world.addCollisionObject(o, kStatic, kDynamic | kQuery | kProbe);
}

void PhysicsWorld::Impl::joinGroup(ColliderSlot& s) {
  const Collider& c = *s.c;
  const Transform& t = c.transform();
  const Transform& top = t.top();
  const int layer = c.gameObject().layer();
  const auto key = std::make_tuple(&top, layer, s.trigger);
  auto found = groupOf.find(key);
  GroupSlot* g = found == groupOf.end() ? nullptr : found->second;
  if (!g) {
    std::unique_ptr<GroupSlot> made;
    if (spareGroups.empty()) {
      made = std::make_unique<GroupSlot>();
    } else {
      made = std::move(spareGroups.back());
      spareGroups.pop_back();
      std::vector<ColliderSlot*> members = std::move(made->members);
      *made = GroupSlot{};
      made->members = std::move(members);
    }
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
    made->descendantsSeen = top.watchedVersion(watchKind(s.trigger));
    g = made.get();
    groups.push_back(std::move(made));
    if (spareGroupNodes.empty()) {
      groupOf.emplace(key, g);
    } else {
      auto node = std::move(spareGroupNodes.back());
      spareGroupNodes.pop_back();
      node.key() = key;
      node.mapped() = g;
      groupOf.insert(std::move(node));
    }
  }
  // Relative to the root as it stands now; a group lagging behind its root is moved there by
  // its next update, this member included.
  poseUnder(c, top, s.rel, s.scale);
  s.dims = scaledDims(s.desc, s.scale);
  s.shape = makeShape(s.desc.kind, s.dims);
  s.prevRel = s.rel;
  s.ball = s.desc.kind == ShapeKind::Sphere && s.center == vec3(0.f);
  s.relKey = relKeyOf(t, top, s.ball);
  watchChain(t, top, watchKind(g->trigger));
  s.group = g;
  s.child = int(g->members.size());
  g->members.push_back(&s);
  g->compound->addChildShape(s.rel, s.shape.get());
  if (g->members.size() == 1)
    addToWorld(g->object.get(), g->trigger);
  else
    world.updateSingleAabb(g->object.get());
}

void PhysicsWorld::Impl::leaveGroup(ColliderSlot& s) {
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
  forgetPairsOf(g.object.get());
  world.removeCollisionObject(g.object.get());
  if (auto node = groupOf.extract(std::make_tuple(g.root, g.layer, g.trigger)))
    spareGroupNodes.push_back(std::move(node));
  const size_t at = g.index;
  std::unique_ptr<GroupSlot> gone = std::move(groups[at]);
  if (at + 1 != groups.size()) {
    groups[at] = std::move(groups.back());
    groups[at]->index = at;
  }
  groups.pop_back();
  // Its Bullet objects go now, as they did with the slot; the slot and its list wait.
  gone->object.reset();
  gone->compound.reset();
  gone->rootObject.reset();
  gone->members.clear();
  spareGroups.push_back(std::move(gone));
}

// Brings one group up to date: members that moved within it, then the group as a whole.
void PhysicsWorld::Impl::updateGroup(GroupSlot& g) {
  if (!g.rootObject) return;  // its members went with it; the step's sync clears them out
  const Transform& root = *g.root;
  moved.clear();
  const unsigned kind = watchKind(g.trigger);
  if (root.watchedVersion(kind) != g.descendantsSeen) {
    g.descendantsSeen = root.watchedVersion(kind);
    for (size_t i = 0; i < g.members.size(); ++i) {
      ColliderSlot& m = *g.members[i];
      if (m.life.expired()) continue;
      const uint64_t k = relKeyOf(m.c->transform(), root, m.ball);
      if (k == m.relKey) continue;
      watchChain(m.c->transform(), root, kind);  // it may hang from new parents now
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

}  // namespace egg
