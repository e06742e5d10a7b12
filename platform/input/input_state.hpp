#pragma once
#include <array>

#include "platform/core/math.hpp"

namespace egg {

// The game's tap: pressed this frame, held, and where the primary pointer is. A key (Space)
// presses it at once; a pointer press reaches it only through the UI's pass, when no button
// takes the press.
struct PointerTap {
  bool pressedThisFrame = false;
  bool down = false;
  vec2 position{0.f};  // reference pixels of the canvas
};

// What the UI hears: where the pointer was pressed this frame (mouse or touch, never Space), the
// held pointer its drags and pressed looks follow, the pause key, and the game being sent away.
struct UiInput {
  // Presses of one frame in the order they came; more than this many in one frame are dropped.
  static constexpr int kMaxPresses = 8;
  std::array<vec2, kMaxPresses> pressAt{};
  int presses = 0;
  void addPress(const vec2& at) {
    if (presses < kMaxPresses) pressAt[static_cast<size_t>(presses++)] = at;
  }

  bool down = false;
  vec2 position{0.f};
  bool escapePressedThisFrame = false;
  // The window lost focus, was minimised or the app went to the background: a run pauses itself.
  bool sentAwayThisFrame = false;
};

// Refreshed in the input phase of every frame. The device fills both records; the UI's pass then
// hands each press to the button under it or to the game's tap, never to both.
struct InputState {
  PointerTap tap;
  UiInput ui;
};

}  // namespace egg
