// The queries: a ray and a sphere overlap against solid colliders on chosen layers. Each first
// brings those layers up to date, so it sees what moved since the last step.
#include <algorithm>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace egg {

using namespace physics_detail;

namespace {

// Keeps the nearest solid hit along the ray. Whole objects are filtered by layer in needsCollision
// before any shape is tested; what depends on the single collider is checked in addSingleResult.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  uint32_t layers = kAllLayers;
  btVector3 from;
  btVector3 normal;
  ColliderSlot* best = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    return visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), layers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet reports the child index in m_triangleIndex; without shape info, -1
    // stands for the object as a whole.
    ColliderSlot* s = colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    // A rejected hit leaves the closest fraction unchanged, so colliders farther along can still
    // be found. A collider that contains the ray's start is passed through.
    if (!s || s->trigger || s->life.expired() || r.m_hitFraction > m_closestHitFraction || contains(*s, from))
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = s;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Gathers the colliders touching the query sphere. A collider can be pushed once per contact
// point, so the list holds duplicates until overlapSphere sorts it.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  std::vector<ColliderSlot*>* found = nullptr;
  const btCollisionObject* self = nullptr;
  uint32_t layers = kAllLayers;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ContactResultCallback::needsCollision(proxy)) return false;
    return visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), layers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // A positive distance is a gap between the shapes; Bullet may report such near points too.
    if (cp.getDistance() > 0.f) return 0;
    // The query sphere may come as either wrapper; the child index has to be taken from the same
    // side as the collider.
    const bool swapped = w0->getCollisionObject() == self;
    ColliderSlot* s = colliderOf(swapped ? w1->getCollisionObject() : w0->getCollisionObject(), swapped ? i1 : i0);
    if (s && !s->trigger && !s->life.expired()) found->push_back(s);
    return 0;
  }
};

}  // namespace

bool PhysicsWorld::raycast(vec3 origin, vec3 dir, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
  hit = RaycastHit{};
  const float len = glm::length(dir);
  // Written as negated comparisons so that NaN is refused along with zero lengths and distances.
  if (!(len > 1e-8f) || !(maxDistance > 0.f)) return false;
  // The cap keeps the end point finite when the caller passes an infinite distance.
  const float dist = std::min(maxDistance, 1e6f);
  const vec3 d = dir / len;
  const btVector3 from = bt(origin), to = bt(origin + d * dist);
  // Grows from the start point to the ray's bounding box: from (0,5,0) down to (0,-5,0) gives lo
  // (0,-5,0), hi (0,5,0).
  Impl::Region region{from, from};
  region.lo.setMin(to);
  region.hi.setMax(to);
  impl_->syncLayers(layerMask, &region);
  RayCallback cb;
  cb.layers = layerMask;
  cb.from = from;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kSolid;
  impl_->world.rayTest(from, to, cb);
  if (!cb.best) return false;
  hit.collider = cb.best->c;
  // The fraction runs over the capped length: 0.25 of a 20 unit ray is a distance of 5.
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

// Fills `out` in order of slot id, leaving out colliders that contain the centre. The sphere,
// query object and lists belong to the Impl and are reused, so one call must finish before the
// next starts.
void PhysicsWorld::overlapSphere(vec3 centre, float radius, uint32_t layerMask, std::vector<Collider*>& out) {
  out.clear();
  if (!(radius > 0.f)) return;  // a point query would only find what contains it, which never counts
  const Impl::Region region{bt(centre - vec3(radius)), bt(centre + vec3(radius))};
  impl_->syncLayers(layerMask, &region);
  btSphereShape& sphere = impl_->querySphere;
  sphere.setUnscaledRadius(radius);
  btCollisionObject& query = impl_->queryObject;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(centre)));
  auto& found = impl_->found;
  OverlapCallback cb;
  cb.found = &found;
  cb.self = &query;
  cb.layers = layerMask;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kSolid;
  found.clear();
  // A hazard asks for the egg's layer alone: a handful of objects there, tested one by one, cost
  // less than a walk of the broadphase tree that holds the whole tower.
  auto& few = impl_->candidates;
  few.clear();
  for (auto& b : impl_->bodies)
    if (!b->parts.empty() && b->body && visible(b->body.get(), layerMask)) few.push_back(b->body.get());
  for (auto& g : impl_->groups)
    if (!g->trigger && !g->members.empty() && visible(g->object.get(), layerMask)) few.push_back(g->object.get());
  // Above eight candidates the broadphase does the search; up to eight, a box test against each
  // one decides whether the exact pair test runs.
  if (few.size() > 8) {
    impl_->keptContactTest(&query, cb);
  } else {
    for (btCollisionObject* o : few) {
      btVector3 omin, omax;
      o->getCollisionShape()->getAabb(o->getWorldTransform(), omin, omax);
      if (TestAabbAgainstAabb2(omin, omax, region.lo, region.hi)) impl_->keptPairTest(&query, o, cb);
    }
  }
  // Sorting brings duplicates together for unique and makes the order independent of Bullet's: ids
  // 7, 3, 7 become 3, 7.
  std::sort(found.begin(), found.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const btVector3 c = bt(centre);
  for (ColliderSlot* s : found)
    if (!contains(*s, c)) out.push_back(s->c);
}

}  // namespace egg
