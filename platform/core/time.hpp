#pragma once
#include <cstdint>

namespace egg {

// The clocks the game reads. Scaled values stop when timeScale is 0; unscaled and real ones go on.
struct Time {
  static constexpr double kFixedDelta = 0.02;
  static constexpr double kMaxDelta = 1.0 / 3.0;

  float delta = 0;            // scaled frame time (the fixed step inside a physics step)
  float unscaledDelta = 0;    // frame time, clamped, not scaled
  float smoothDelta = 0;      // scaled frame time, smoothed over recent frames
  double time = 0;            // scaled game clock (the physics clock inside a physics step)
  double fixedTime = 0;       // physics clock
  double sinceSceneLoad = 0;  // scaled time since the current scene was loaded
  double realTime = 0;        // unscaled clock since start-up
  float timeScale = 1;
  uint64_t frame = 0;
  bool inPhysicsStep = false;

  float fixedDelta() const { return static_cast<float>(kFixedDelta); }
};

}  // namespace egg
