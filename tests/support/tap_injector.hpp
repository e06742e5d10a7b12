#pragma once
#include "platform/engine/engine.hpp"

namespace egg::test {

// A tap the test gives in a frame of its choosing, on top of the run's scripted inputs. It wraps
// the engine's input phase, so it lives as long as the engine runs frames.
class TapInjector {
public:
  explicit TapInjector(Engine& engine) {
    auto scripted = engine.inputPhase;
    engine.inputPhase = [this, scripted](Engine& e) {
      if (scripted) scripted(e);
      if (next_) e.input.tap.pressedThisFrame = true;
      next_ = false;
    };
  }
  TapInjector(const TapInjector&) = delete;
  TapInjector& operator=(const TapInjector&) = delete;

  // The next frame's input phase presses the game's tap.
  void tapNextFrame() { next_ = true; }

private:
  bool next_ = false;
};

}  // namespace egg::test
