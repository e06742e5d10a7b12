#pragma once
#include <glm/mat4x4.hpp>
#include <optional>

#include "platform/core/component.hpp"

namespace egg {

class RenderWorld;

// A view into the world along the object's forward (+z) axis, its up being the object's up.
// The enabled camera on an active object with the highest depth is the one that draws.
class Camera final : public Component {
public:
  static constexpr float kPortraitAspect = 1080.f / 1920.f;

  vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.f;
  bool orthographic = false;
  float orthographicSize = 5.f;  // half the view's height in world units
  float depth = 0.f;

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;

  // World to eye space: right to +x, up to +y, forward to -z (GL's eye looks down -z).
  glm::mat4 viewMatrix() const;
  // Eye to clip space, depth -1..1; aspect is width / height.
  glm::mat4 projectionMatrix(float aspect = kPortraitAspect) const;
  glm::mat4 viewProjection(float aspect = kPortraitAspect) const;
  // Normalised device coordinates of a world point (on screen when x and y are in -1..1 and z
  // in -1..1); nullopt for a point behind the eye.
  std::optional<vec3> worldToNdc(const vec3& world, float aspect = kPortraitAspect) const;

private:
  friend class RenderWorld;
  int slot_ = -1;
};

}  // namespace egg
