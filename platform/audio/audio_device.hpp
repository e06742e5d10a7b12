#pragma once

namespace egg {

// What the frame loop sees of the sound output. A device that pulls audio on its own thread
// ignores update(); a device without hardware moves the mixer on from the frame's time.
class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  // Called once a frame with unscaled (real or virtual) seconds: sound does not slow down with
  // the game's time scale.
  virtual void update(double unscaledSeconds) = 0;
};

}  // namespace egg
