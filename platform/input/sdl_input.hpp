#pragma once
#include "platform/core/viewport.hpp"
#include "platform/input/gamepads.hpp"
#include "platform/input/input_state.hpp"

union SDL_Event;

namespace egg {

// The primary pointer from SDL events: the left mouse button and touches are pointer presses,
// Space and a game controller's A button are the tap; Escape (or a phone's back key), and a
// controller's Start or B, are the pause key. Events of one frame accumulate until writeTo()
// hands them to the game and clears the per-frame flags.
class SdlInput {
public:
  void handle(const SDL_Event& e, const CanvasMapping& mapping);
  // Whether the event sends the game away from the player (minimised, hidden, focus lost, the app
  // backgrounded). The one rule both the input's pause and the window's save-on-background use.
  static bool sendsAway(const SDL_Event& e);
  // Copies the state into the game's tap and the UI's pointer and starts the next frame's flags
  // afresh. Mouse and touch presses go to the UI at the place each happened, and become taps
  // only where no button takes them (dispatchUiInput); Space is a tap for the game alone, so it
  // never presses whatever button the idle mouse rests on.
  void writeTo(InputState& state);
  size_t gamepads() const { return pads_.count(); }

private:
  UiInput presses_;  // only its presses are used
  bool keyTapped_ = false, escape_ = false, sentAway_ = false;
  bool mouseDown_ = false, spaceDown_ = false, padDown_ = false;
  Gamepads pads_;
  long long fingerId_ = -1;  // the finger that is the primary pointer while it is down
  bool fingerDown_ = false;
  vec2 position_{0.f};
};

}  // namespace egg
