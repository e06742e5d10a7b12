// What a step reports: solid contacts that began, read from the solver's manifolds, and trigger
// overlaps that began or ended, found by probing from the bodies; then handed to the components.
#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace egg {

using namespace physics_detail;

namespace {

// Resting contacts flicker around distance 0; anything this close counts as touching.
constexpr float kTouching = 0.01f;

// The smaller id goes in the high half, so (7,3) and (3,7) give the same key, and keys sort by
// smaller id first.
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// A collider without a body counts as standing still.
vec3 velocityOf(const ColliderSlot& s) { return s.body ? s.body->preStepVelocity : vec3(0.f); }

// Calls the hook on each live, created component of the receiver's object. A hook may add
// components or destroy or deactivate the object, so the loop goes by index, reads the size anew
// and checks the object again before each call.
template <class Fn>
void sendTo(Collider& receiver, Fn&& hook) {
  if (!receiver.alive()) return;
  GameObject& g = receiver.gameObject();
  for (size_t i = 0; i < g.components().size(); ++i) {
    if (!g.alive() || !g.activeInHierarchy()) return;
    Component* c = g.components()[i].get();
    if (c->alive() && c->created()) hook(*c);
  }
}

// Turns the contact points of one probing object into trigger pairs. Pairs of two solids and pairs
// within one game object are dropped.
struct ProbeCallback final : btCollisionWorld::ContactResultCallback {
  std::vector<TriggerPair>* found = nullptr;
  const btCollisionObject* self = nullptr;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.f) return 0;
    const bool swapped = w0->getCollisionObject() != self;
    ColliderSlot* mine = colliderOf(swapped ? w1->getCollisionObject() : w0->getCollisionObject(), swapped ? i1 : i0);
    ColliderSlot* other = colliderOf(swapped ? w0->getCollisionObject() : w1->getCollisionObject(), swapped ? i0 : i1);
    if (!mine || !other || (!mine->trigger && !other->trigger)) return 0;
    if (&mine->c->gameObject() == &other->c->gameObject()) return 0;
    // Ordered by id, so a pair found from both sides yields equal entries that findTriggers can
    // merge.
    if (mine->id > other->id) std::swap(mine, other);
    found->push_back({pairKey(mine->id, other->id), mine->c, other->c, mine->life, other->life});
    return 0;
  }
};

}  // namespace

// Reads the solver's manifolds into one contact per collider pair, and reports as entered those
// whose key was not in `touching` after the previous call. It also rebuilds `carries`, which
// updateGroup uses to move bodies along with their support.
void PhysicsWorld::Impl::findContacts() {
  contactsNow.clear();
  carries.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    // Trigger groups carry CF_NO_CONTACT_RESPONSE and are left to findTriggers.
    if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kTouching) continue;
      ColliderSlot* ca = colliderOf(a, p.m_index0);
      ColliderSlot* cb = colliderOf(b, p.m_index1);
      if (!ca || !cb || &ca->c->gameObject() == &cb->c->gameObject()) continue;
      // Either side may be the support, so both directions are offered; noteCarry keeps only a
      // solid group member under a non-kinematic body.
      noteCarry(*ca, *cb);
      noteCarry(*cb, *ca);
      vec3 point = gv((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      vec3 normal = gv(p.m_normalWorldOnB);
      // Bullet's normal points from B towards A. Flipping it with the swap keeps it pointing at
      // the first collider of the pair.
      if (ca->id > cb->id) {
        std::swap(ca, cb);
        normal = -normal;
      }
      contactsNow.push_back({pairKey(ca->id, cb->id), ca->c, cb->c, ca->life, cb->life, p.getDistance(), point, normal,
                             velocityOf(*ca), velocityOf(*cb)});
    }
  }
  // Within a key the smallest distance comes first, so unique keeps the deepest point: of -0.02
  // and 0.004, the -0.02 stays.
  std::sort(contactsNow.begin(), contactsNow.end(), [](const ContactPair& x, const ContactPair& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });
  contactsNow.erase(std::unique(contactsNow.begin(), contactsNow.end(),
                                [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; }),
                    contactsNow.end());
  contactEnters.clear();
  for (const ContactPair& c : contactsNow)
    if (!std::binary_search(touching.begin(), touching.end(), c.key)) contactEnters.push_back(c);
  // Copied in sorted order, which the binary search of the next call relies on.
  touching.clear();
  for (const ContactPair& c : contactsNow) touching.push_back(c.key);
}

void PhysicsWorld::Impl::probe(btCollisionObject* obj, int mask) {
  ProbeCallback cb;
  cb.found = &triggersNow;
  cb.self = obj;
  cb.m_collisionFilterGroup = kProbe;
  cb.m_collisionFilterMask = mask;
  keptContactTest(obj, cb);
}

void PhysicsWorld::Impl::findTriggers() {
  triggersNow.clear();
  // Every trigger pair has a body on one side, so probing from the bodies finds them all.
  for (auto& b : bodies)
    if (!b->children.empty()) probe(b->body.get(), kTrigger);
  // Followers are objects of their own outside the groups, and may be triggers or solids; probing
  // for both kinds lets the callback pick the pairs that hold a trigger.
  for (ColliderSlot* f : followers) probe(f->object.get(), kTrigger | kSolid);
  auto byKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; };
  std::sort(triggersNow.begin(), triggersNow.end(), byKey);
  triggersNow.erase(std::unique(triggersNow.begin(), triggersNow.end(),
                                [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                    triggersNow.end());
  // Both lists are sorted by key and free of duplicates, as set_difference needs. With keys {1,2}
  // before and {2,3} now, 1 is an exit, 3 an enter, and 2 is not reported.
  triggerExits.clear();
  triggerEnters.clear();
  std::set_difference(triggers.begin(), triggers.end(), triggersNow.begin(), triggersNow.end(),
                      std::back_inserter(triggerExits), byKey);
  std::set_difference(triggersNow.begin(), triggersNow.end(), triggers.begin(), triggers.end(),
                      std::back_inserter(triggerEnters), byKey);
  triggers.swap(triggersNow);
}

// Both colliders must be alive when a pair's turn comes; within the pair the second side hears
// of it even if the first side's hooks destroyed something (a coin taken by the egg).
void PhysicsWorld::Impl::deliver() {
  // Hooks may add or remove colliders and query the world: work from copies, in buffers kept
  // between frames (fresh ones should a hook step the world from within).
  std::vector<TriggerPair> ownExits, ownEnters;
  std::vector<ContactPair> ownContacts;
  // A hook that steps the world gets here again while the outer call is still walking the kept
  // buffers; the inner call must not overwrite them.
  const bool nested = delivering;
  auto& exits = nested ? ownExits : exitsSent;
  auto& enters = nested ? ownEnters : entersSent;
  auto& contacts = nested ? ownContacts : contactsSent;
  exits.assign(triggerExits.begin(), triggerExits.end());
  enters.assign(triggerEnters.begin(), triggerEnters.end());
  contacts.assign(contactEnters.begin(), contactEnters.end());
  delivering = true;
  // Puts back the earlier value rather than false, so after a nested delivery the outer one is
  // still marked as running.
  struct Done {
    bool& flag;
    bool was;
    ~Done() { flag = was; }
  } done{delivering, nested};
  for (auto& p : exits) {
    // The life handles are checked first because p.a and p.b are plain pointers that may dangle
    // once a collider is gone.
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
    // Each side gets the normal pointing towards itself and its own velocity relative to the
    // other: A falling at -5 onto a resting B gives -5 for A and +5 for B.
    Collision forA{p.b, &gb, p.point, p.normalOnB, p.velA - p.velB};
    Collision forB{p.a, &ga, p.point, -p.normalOnB, p.velB - p.velA};
    sendTo(*p.a, [&](Component& c) { c.onCollisionEnter(forA); });
    sendTo(*p.b, [&](Component& c) { c.onCollisionEnter(forB); });
  }
}

}  // namespace egg
