#pragma once
#include "platform/core/viewport.hpp"
#include "platform/input/input_state.hpp"

union SDL_Event;

namespace egg {

// The primary pointer from SDL events: the left mouse button, a touch, or Space are the tap;
// Escape (or a phone's back key) is the pause key. Events of one frame accumulate until
// writeTo() hands them to the game and clears the per-frame flags.
class SdlInput {
public:
  void handle(const SDL_Event& e, const CanvasMapping& mapping);
  // Copies the state into the game's input and starts the next frame's flags afresh.
  void writeTo(InputState& state);

  // A mouse or touch press this frame (not Space): the UI's buttons hear about these, at the
  // place the press happened.
  bool clickedThisFrame() const { return clicked_; }
  vec2 clickPosition() const { return clickAt_; }

private:
  bool pressed_ = false, escape_ = false, clicked_ = false;
  bool mouseDown_ = false, spaceDown_ = false;
  long long fingerId_ = -1;  // the finger that is the primary pointer while it is down
  bool fingerDown_ = false;
  vec2 position_{0.f}, clickAt_{0.f};
};

}  // namespace egg
