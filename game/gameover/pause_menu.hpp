#pragma once
#include "platform/core/component.hpp"

namespace egg {

// The pause menu. Its flag is read by the game flow every frame; pausing itself comes with the
// run loop.
class PauseMenu final : public Component {
public:
  bool isPaused = false;

  void reflect(Reflector& r) override { r.field("isPaused", isPaused); }
};

}  // namespace egg
