#include "platform/ui/ui_model.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace egg {

namespace {

void collect(const GameObject& obj, const glm::mat4& toCanvas, std::vector<UiModelPart>& out) {
  for (const auto& c : obj.components())
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) out.push_back({mr, toCanvas});
  for (const Transform* child : obj.transform().children()) {
    const GameObject& g = child->gameObject();
    if (!g.alive() || !g.activeSelf()) continue;
    collect(g, toCanvas * child->localMatrix(), out);
  }
}

}  // namespace

void UiModel::reflect(Reflector& r) {
  r.field("height", height);
  r.field("yaw", yaw);
  r.field("pitch", pitch);
}

void UiModel::parts(const UiRect& rect, std::vector<UiModelPart>& out) const {
  if (height <= 0.f || rect.size.y <= 0.f) return;
  const float k = rect.size.y / height;
  // The play camera looks at the egg's front from behind it, which shows the world's +x on the
  // left: the canvas mirrors x the same way, so a hat tilted one way in a run is tilted so here.
  glm::mat4 m = glm::translate(glm::mat4(1.f), vec3(rect.centre, 0.f));
  m = glm::scale(m, vec3(-k, k, k));
  m = glm::rotate(m, glm::radians(pitch), vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(yaw), vec3(0, 1, 0));
  collect(gameObject(), m, out);
}

}  // namespace egg
