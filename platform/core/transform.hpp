#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale relative to the parent; world values are derived on demand
// (hierarchies here are shallow, so walking up is cheaper than keeping caches coherent).
class Transform {
public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  const vec3& localPosition() const { return localPosition_; }
  const quat& localRotation() const { return localRotation_; }
  const vec3& localScale() const { return localScale_; }
  void setLocalPosition(const vec3& p) { localPosition_ = p; ++version_; }
  void setLocalRotation(const quat& q) { localRotation_ = glm::normalize(q); ++version_; }
  void setLocalScale(const vec3& s) { localScale_ = s; ++version_; }

  vec3 position() const;
  quat rotation() const;
  vec3 lossyScale() const;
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
  glm::mat4 worldMatrix() const;
  vec3 transformPoint(const vec3& local) const;
  vec3 inverseTransformPoint(const vec3& world) const;
  vec3 transformDirection(const vec3& local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  void setParent(Transform* parent, bool keepWorld = true);
  Transform* find(std::string_view name) const;  // a direct child by name
  bool isChildOf(const Transform& other) const;

  // Bumped on every local change; lets caches (physics, rendering) skip untouched objects.
  uint32_t version() const { return version_; }

private:
  friend class GameObject;
  friend class Scene;
  friend class SceneBuilder;
  void detachChild(Transform* c);

  GameObject& owner_;
  vec3 localPosition_{0.f};
  quat localRotation_{1.f, 0.f, 0.f, 0.f};
  vec3 localScale_{1.f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint32_t version_ = 0;
};

}  // namespace egg
