#pragma once
#include "platform/core/component.hpp"
#include "platform/render/bounds.hpp"

namespace egg {

class RenderWorld;

// Anything drawn with a place in the world: the render world tests its bounds against the
// active camera each frame and reports the frames on which it stops being seen.
class Renderer : public Component {
public:
  virtual Bounds worldBounds() const = 0;
  // Seen by the active camera at the last render; false again once disabled or deactivated.
  bool isVisible() const;
  // Whether a component of its object listens for onBecameInvisible: only those renderers are
  // tested every frame; the others answer isVisible() when asked.
  bool watched() const;

  void onEnable() override;
  void onDisable() override;

private:
  friend class RenderWorld;
  bool visible_ = false;
  mutable bool watched_ = false;
  mutable uint64_t watchedAt_ = ~0ull;  // the scene's structure version watched_ was found at
  int slot_ = -1;                       // index in the render world's list while registered
};

}  // namespace egg
