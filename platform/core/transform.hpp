#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale relative to the parent. World values are cached: a read walks up
// comparing versions and recomputes only what changed above it, so nothing has to push
// invalidations down to children.
class Transform {
public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  const vec3& localPosition() const { return localPosition_; }
  const quat& localRotation() const { return localRotation_; }
  const vec3& localScale() const { return localScale_; }
  void setLocalPosition(const vec3& p) {
    localPosition_ = p;
    ++placeVersion_;
    touched();
  }
  void setLocalRotation(const quat& q) {
    localRotation_ = glm::normalize(q);
    touched();
  }
  void setLocalScale(const vec3& s) {
    localScale_ = s;
    ++placeVersion_;
    touched();
  }

  // From the parent's cached pose and this one's own values: a leaf asked only where it is
  // never builds its own matrix.
  vec3 position() const {
    return parent_ ? vec3(parent_->world().matrix * glm::vec4(localPosition_, 1.f)) : localPosition_;
  }
  quat rotation() const { return parent_ ? parent_->world().rotation * localRotation_ : localRotation_; }
  vec3 lossyScale() const { return parent_ ? parent_->world().scale * localScale_ : localScale_; }
  void setPosition(const vec3& world);
  void setRotation(const quat& world);

  vec3 up() const { return rotation() * kUp; }
  vec3 forward() const { return rotation() * kForward; }
  vec3 right() const { return rotation() * kRight; }

  // Moves by delta: along the object's own axes (Self) or the world's.
  void translate(const vec3& delta, Space space = Space::Self);
  // Turns about an axis given in own (Self) or world coordinates.
  void rotate(const vec3& axis, float degrees, Space space = Space::Self);
  void rotateAround(const vec3& worldPoint, const vec3& worldAxis, float degrees);

  glm::mat4 localMatrix() const;
  const glm::mat4& worldMatrix() const { return world().matrix; }
  vec3 transformPoint(const vec3& local) const { return vec3(world().matrix * glm::vec4(local, 1.f)); }
  vec3 inverseTransformPoint(const vec3& world) const;

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  void setParent(Transform* parent, bool keepWorld = true);
  Transform* find(std::string_view name) const;  // a direct child by name
  bool isChildOf(const Transform& other) const;

  // Bumped on every local change; lets caches (physics, rendering) skip untouched objects.
  uint32_t version() const { return version_; }
  // Like version(), but a turn of this object alone leaves it be (a ball spun in place is where it was).
  uint32_t placeVersion() const { return placeVersion_; }
  // Changes whenever the world pose (this object's or any parent's) has been recomputed.
  uint64_t worldStamp() const { return world().stamp; }
  // On a top-level object: bumped whenever anything below it (not the object itself) changes its
  // local pose or is parented in or out. Lets a cache of poses relative to the top skip a
  // subtree that only moved as a whole.
  uint32_t descendantVersion() const { return descendantVersion_; }
  // Watches this object for one of two kinds of caches (0 or 1): on a top-level object,
  // watchedVersion(kind) is bumped whenever a watched object below it is touched, so a cache that
  // watches only what it depends on is not woken by the rest (a coin spinning beside solid blocks).
  void watch(unsigned kind) const { watched_ |= uint8_t(1u << kind); }
  uint32_t watchedVersion(unsigned kind) const { return watchedVersion_[kind]; }
  const Transform& top() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
  }

private:
  friend class GameObject;
  friend class Scene;
  friend class SceneBuilder;
  friend class TemplatePool;
  void detachChild(Transform* c);
  void setParentPointer(Transform* p) {
    touched();
    parent_ = p;
    ++placeVersion_;
    touched();
  }
  void touched() {
    ++version_;
    if (!parent_) return;
    Transform* t = parent_;
    while (t->parent_) t = t->parent_;
    ++t->descendantVersion_;
    if (watched_ & 1u) ++t->watchedVersion_[0];
    if (watched_ & 2u) ++t->watchedVersion_[1];
  }

  struct World {
    glm::mat4 matrix{1.f};
    quat rotation{1.f, 0.f, 0.f, 0.f};
    vec3 scale{1.f};
    uint64_t stamp = 0;
    uint64_t parentStamp = 0;
    uint32_t version = ~0u;  // the local version it was computed from
  };
  const World& world() const;

  GameObject& owner_;
  vec3 localPosition_{0.f};
  quat localRotation_{1.f, 0.f, 0.f, 0.f};
  vec3 localScale_{1.f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint32_t version_ = 0;
  uint32_t placeVersion_ = 0;
  uint32_t descendantVersion_ = 0;
  uint32_t watchedVersion_[2] = {0, 0};
  mutable uint8_t watched_ = 0;
  mutable World world_;
};

}  // namespace egg
