// Contact tests that keep Bullet's collision algorithm of each pair they meet. Bullet's own
// contactTest builds and frees one per pair and test (a compound pair brings a pair cache and
// child algorithms: a dozen allocations); the trigger probes and the sphere queries meet the
// same few pairs step after step. The kept algorithms live on a dispatcher of their own, so
// their manifolds never reach the solver's list.
#include <algorithm>

#include "platform/physics/physics_world_impl.hpp"

namespace egg {

using namespace physics_detail;

namespace {

// Hands each closest point to the callback the way Bullet's contact tests do, the pair in
// the order of the manifold's bodies.
struct ToCallback final : btManifoldResult {
  btCollisionWorld::ContactResultCallback& cb;
  ToCallback(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
             btCollisionWorld::ContactResultCallback& callback)
      : btManifoldResult(w0, w1), cb(callback) {
    m_closestPointDistanceThreshold = callback.m_closestDistanceThreshold;
  }
  void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
    const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
    const btCollisionObjectWrapper* a = swapped ? m_body1Wrap : m_body0Wrap;
    const btCollisionObjectWrapper* b = swapped ? m_body0Wrap : m_body1Wrap;
    const btVector3 pointOnA = pointOnB + normalOnB * depth;
    btManifoldPoint p(a->getCollisionObject()->getWorldTransform().invXform(pointOnA),
                      b->getCollisionObject()->getWorldTransform().invXform(pointOnB), normalOnB, depth);
    p.m_positionWorldOnA = pointOnA;
    p.m_positionWorldOnB = pointOnB;
    p.m_partId0 = swapped ? m_partId1 : m_partId0;
    p.m_partId1 = swapped ? m_partId0 : m_partId1;
    p.m_index0 = swapped ? m_index1 : m_index0;
    p.m_index1 = swapped ? m_index0 : m_index1;
    cb.addSingleResult(p, a, p.m_partId0, p.m_index0, b, p.m_partId1, p.m_index1);
  }
};

struct Gather final : btBroadphaseAabbCallback {
  const btCollisionObject* self = nullptr;
  btCollisionWorld::ContactResultCallback* cb = nullptr;
  std::vector<btCollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o != self && cb->needsCollision(o->getBroadphaseHandle())) out->push_back(o);
    return true;
  }
};

}  // namespace

void PhysicsWorld::Impl::keptContactTest(btCollisionObject* probe, btCollisionWorld::ContactResultCallback& cb) {
  btVector3 lo, hi;
  probe->getCollisionShape()->getAabb(probe->getWorldTransform(), lo, hi);
  Gather gather;
  gather.self = probe;
  gather.cb = &cb;
  gather.out = &pairCandidates;
  pairCandidates.clear();
  broadphase.aabbTest(lo, hi, gather);
  for (btCollisionObject* other : pairCandidates) keptPairTest(probe, other, cb);
}

void PhysicsWorld::Impl::keptPairTest(btCollisionObject* probe, btCollisionObject* other,
                                      btCollisionWorld::ContactResultCallback& cb) {
  btCollisionObjectWrapper w0(nullptr, probe->getCollisionShape(), probe, probe->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper w1(nullptr, other->getCollisionShape(), other, other->getWorldTransform(), -1, -1);
  auto it = std::find_if(keptPairs.begin(), keptPairs.end(),
                         [&](const KeptPair& k) { return k.probe == probe && k.other == other; });
  if (it == keptPairs.end()) {
    btCollisionAlgorithm* made = pairDispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!made) return;
    keptPairs.push_back({probe, other, probe->getCollisionShape(), other->getCollisionShape(), made});
    it = keptPairs.end() - 1;
  } else if (it->probeShape != probe->getCollisionShape() || it->otherShape != other->getCollisionShape()) {
    // A shape swapped under the same object: its algorithm may be of the wrong kind.
    freePair(*it);
    it->probeShape = probe->getCollisionShape();
    it->otherShape = other->getCollisionShape();
    it->algorithm = pairDispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!it->algorithm) {
      keptPairs.erase(it);
      return;
    }
  }
  ToCallback result(&w0, &w1, cb);
  it->algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
}

void PhysicsWorld::Impl::freePair(KeptPair& k) {
  k.algorithm->~btCollisionAlgorithm();
  pairDispatcher.freeCollisionAlgorithm(k.algorithm);
  k.algorithm = nullptr;
}

void PhysicsWorld::Impl::forgetPairsOf(const btCollisionObject* o) {
  auto gone = [o](const KeptPair& k) { return k.probe == o || k.other == o; };
  for (KeptPair& k : keptPairs)
    if (gone(k)) freePair(k);
  keptPairs.erase(std::remove_if(keptPairs.begin(), keptPairs.end(), gone), keptPairs.end());
}

void PhysicsWorld::Impl::forgetAllPairs() {
  for (KeptPair& k : keptPairs) freePair(k);
  keptPairs.clear();
}

}  // namespace egg
