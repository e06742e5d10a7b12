#pragma once
#include "platform/core/math.hpp"

namespace egg {

// The game's tap: the primary pointer (left mouse, touch or Space) pressed this frame, held, and
// where it is.
struct PointerTap {
  bool pressedThisFrame = false;
  bool down = false;
  vec2 position{0.f};  // reference pixels of the canvas
};

// What the UI hears: a click (a mouse or touch press, never Space) where it landed, the held
// pointer its drags and pressed looks follow, the pause key, and the game being sent away.
struct UiInput {
  bool clickedThisFrame = false;
  vec2 clickAt{0.f};
  bool down = false;
  vec2 position{0.f};
  bool escapePressedThisFrame = false;
  // The window lost focus, was minimised or the app went to the background: a run pauses itself.
  bool sentAwayThisFrame = false;
};

// Refreshed in the input phase of every frame. The two records are filled side by side, so the
// UI's pass never has to borrow the game's tap.
struct InputState {
  PointerTap tap;
  UiInput ui;
};

}  // namespace egg
