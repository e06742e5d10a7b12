/*
 * Computes a transform's world pose from its local one and moves it between parents. World-space
 * setters convert their input into the parent's frame and store local values, so world() rebuilds
 * the cached pose on demand, walking up the parents. setParent keeps the links on both sides in
 * step.
 */
#include "platform/core/transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.hpp"

namespace egg {

glm::mat4 Transform::localMatrix() const {
  // Acts on a point as scale, then rotation, then translation: with scale 2, a 90 degree turn
  // about z and position (0, 0, 5), the point (1, 0, 0) becomes (0, 2, 5).
  glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

const Transform::World& Transform::world() const {
  World& w = world_;
  if (parent_) {
    // The parent is brought up to date first. If it was recomputed and its stamp went from 4 to 5,
    // the child's stored 4 no longer matches, so the child recomputes too.
    const World& p = parent_->world();
    if (w.version == version_ && w.parentStamp == p.stamp) return w;
    w.matrix = p.matrix * localMatrix();
    w.rotation = p.rotation * localRotation_;
    w.scale = p.scale * localScale_;
    w.parentStamp = p.stamp;
  } else {
    if (w.version == version_) return w;
    w.matrix = localMatrix();
    w.rotation = localRotation_;
    w.scale = localScale_;
  }
  w.version = version_;
  ++w.stamp;
  return w;
}

void Transform::setPosition(const vec3& world) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const quat& world) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Transform::translate(const vec3& delta, Space space) {
  vec3 worldDelta = space == Space::Self ? rotation() * delta : delta;
  setPosition(position() + worldDelta);
}

void Transform::rotate(const vec3& axis, float degrees, Space space) {
  quat q = angleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::rotateAround(const vec3& point, const vec3& axis, float degrees) {
  quat q = angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

vec3 Transform::inverseTransformPoint(const vec3& world) const {
  return vec3(glm::inverse(worldMatrix()) * glm::vec4(world, 1.f));
}

void Transform::detachChild(Transform* c) {
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // Under its own descendant it would form a loop; under a destroyed object it would be freed
  // with it.
  if (parent && (parent->isChildOf(*this) || !parent->gameObject().alive())) return;
  // Read before the links change; afterwards these would be worked out through the new parent.
  vec3 wp = position();
  quat wr = rotation();
  vec3 ws = lossyScale();
  touched();  // the old hierarchy loses it
  if (parent_) {
    // Leaving a live hierarchy for the top level: it stays in the scene as its own root.
    if (!parent) {
      const Transform* top = parent_;
      while (top->parent_) top = top->parent_;
      if (top->owner_.placed_) owner_.placed_ = true;
    }
    parent_->detachChild(this);
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    // A world scale of 6 under a parent scaled 2 gives a local 3; with a zero on some axis the
    // local scale stays as it was.
    const vec3 ps = parent_ ? parent_->lossyScale() : vec3(1.f);
    if (ps.x != 0.f && ps.y != 0.f && ps.z != 0.f) setLocalScale(ws / ps);
  }
  ++placeVersion_;
  touched();
  owner_.hierarchyChanged();
}

Transform* Transform::find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == name) return c;
  return nullptr;
}

// The walk starts at this transform, so it counts as its own child.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

}  // namespace egg
