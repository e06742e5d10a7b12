#pragma once
#include "platform/render/renderer.hpp"

namespace egg {

// A soft dark disc laid on a surface: the cheap shadow of one object. Whoever knows where the
// surface is places it; until then, and after hide(), nothing is drawn.
class BlobShadow final : public Renderer {
public:
  float opacity = 0.55f;  // darkening at the centre when placed at full strength

  void reflect(Reflector& r) override;

  // Lays the disc at `point` on a surface facing `normal`, `radius` wide, at `strength` (0 to 1)
  // of its opacity.
  void place(const vec3& point, const vec3& normal, float radius, float strength);
  void hide() { shown_ = false; }

  bool shown() const { return shown_ && strength_ > 0.f && radius_ > 0.f; }
  const vec3& point() const { return point_; }
  const vec3& normal() const { return normal_; }
  float radius() const { return radius_; }
  // How dark the centre is drawn: opacity times strength.
  float darkness() const { return opacity * strength_; }
  Bounds worldBounds() const override;

private:
  vec3 point_{0.f}, normal_{0.f, 1.f, 0.f};
  float radius_ = 0.f, strength_ = 0.f;
  bool shown_ = false;
};

}  // namespace egg
