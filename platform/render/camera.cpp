/*
 * Registers the camera with the render world while enabled, and builds the matrices that take
 * world points through eye space to clip space.
 */
#include "platform/render/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

void Camera::reflect(Reflector& r) {
  r.field("backgroundColor", backgroundColor);
  r.field("fieldOfView", fieldOfView);
  r.field("nearClip", nearClip);
  r.field("farClip", farClip);
  r.field("orthographic", orthographic);
  r.field("orthographicSize", orthographicSize);
  r.field("depth", depth);
}

void Camera::onEnable() {
  if (RenderWorld* w = scene().services().find<RenderWorld>()) w->add(*this);
}

void Camera::onDisable() {
  if (RenderWorld* w = scene().services().find<RenderWorld>()) w->remove(*this);
}

// The inverse of the camera's pose without its scale: the axes become rows and the position is
// projected onto them. An unrotated camera at z -10 sees the origin at eye z -10, in front of it.
glm::mat4 Camera::viewMatrix() const {
  const vec3 p = transform().position();
  const quat q = transform().rotation();
  const vec3 right = q * kRight, up = q * kUp, back = -(q * kForward);
  glm::mat4 v(1.f);
  for (int i = 0; i < 3; ++i) {
    v[i][0] = right[i];
    v[i][1] = up[i];
    v[i][2] = back[i];
  }
  v[3][0] = -glm::dot(right, p);
  v[3][1] = -glm::dot(up, p);
  v[3][2] = -glm::dot(back, p);
  return v;
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  // Keeps the near plane positive and the far plane beyond it, or the depth terms would divide by
  // zero.
  const float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
  if (orthographic) {
    const float h = orthographicSize, w = h * aspect;
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return glm::perspective(glm::radians(glm::clamp(fieldOfView, 1e-3f, 179.f)), aspect, n, f);
}

glm::mat4 Camera::viewProjection(float aspect) const { return projectionMatrix(aspect) * viewMatrix(); }

std::optional<vec3> Camera::worldToNdc(const vec3& world, float aspect) const {
  const vec4 eye = viewMatrix() * vec4(world, 1.f);
  // Must precede the divide: in perspective w is -eye.z, zero or negative here. Points nearer than
  // the near plane still pass, with z below -1.
  if (eye.z >= 0.f) return std::nullopt;  // level with or behind the eye
  const vec4 clip = projectionMatrix(aspect) * eye;
  return vec3(clip) / clip.w;
}

}  // namespace egg
