#pragma once
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui_pointer.hpp"

namespace egg::test {

// Pointer presses the test gives in a frame of its choosing, handed out by the UI's pass exactly
// as the window's input phase hands out a mouse's or a finger's, after the run's scripted inputs.
// It wraps the engine's input phase, so it lives as long as the engine runs frames.
class PressInjector {
public:
  explicit PressInjector(Engine& engine) {
    auto scripted = engine.inputPhase;
    engine.inputPhase = [this, scripted](Engine& e) {
      if (scripted) scripted(e);
      for (const vec2& p : next_) uiPress(e.scene, e.input, p);
      next_.clear();
      tapped_ = e.input.tap.pressedThisFrame;
    };
  }
  PressInjector(const PressInjector&) = delete;
  PressInjector& operator=(const PressInjector&) = delete;

  // The next frame's input phase presses at these canvas points, in this order.
  void pressNextFrame(std::vector<vec2> points) { next_ = std::move(points); }
  // Whether the game's tap was pressed in the last input phase, once the UI had its presses.
  bool tapped() const { return tapped_; }

private:
  std::vector<vec2> next_;
  bool tapped_ = false;
};

}  // namespace egg::test
