#pragma once
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/ui_layout.hpp"

namespace egg {

class UiCollider;

// Components that want to hear of UI overlaps implement this beside Component. The UI has its
// own overlaps, kept out of the 3D physics world: a canvas rectangle is no body in the world.
class UiTriggerListener {
public:
  virtual ~UiTriggerListener() = default;
  virtual void onUiTriggerEnter(UiCollider& /*other*/) {}
  virtual void onUiTriggerExit(UiCollider& /*other*/) {}
};

// A trigger area on the canvas: the object's rect (or `size` of it, in the object's own units,
// scaled with it), centred on the rect's centre plus `offset`. After each fixed step every pair of
// UI colliders whose areas overlap (a shared edge is no overlap) is compared with the last step:
// exits first, then enters, in scene order; each side's listeners hear of it with the other
// collider. Only active, enabled colliders take part. A collider that is switched off or
// deactivated counts as gone at the next step, and the side still there hears its exit; one that
// is destroyed ends its overlaps silently.
class UiCollider final : public Component {
public:
  vec2 size{0.f};    // 0 on an axis: the rect's own size on that axis
  vec2 offset{0.f};  // reference pixels

  void reflect(Reflector& r) override;
  void onPhysicsStep() override;
  void onDisable() override;

  // Where the area is now, in canvas reference pixels.
  UiRect area() const;
  bool touching(const UiCollider& other) const;

  // Compares every UI collider of the scene now and reports what changed. The fixed step calls
  // it through the first collider that hears of the step; tests may call it directly.
  static void updateOverlaps(Scene& scene);

private:
  std::vector<Ref<UiCollider>> touching_;
  double steppedAt_ = -1;
};

}  // namespace egg
