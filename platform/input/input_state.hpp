#pragma once

namespace egg {

// The primary pointer as the game sees it, refreshed in the input phase of every frame.
struct InputState {
  bool pointerPressedThisFrame = false;
  bool pointerDown = false;
  bool escapePressedThisFrame = false;
  float pointerX = 0, pointerY = 0;  // reference pixels of the canvas
};

}  // namespace egg
