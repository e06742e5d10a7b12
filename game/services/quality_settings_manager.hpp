#pragma once
#include "platform/core/component.hpp"

namespace egg {

// Fits the rendering quality to the device: averages the frame rate over fixed intervals, steps
// the quality down when it is too low and up when there is room, and retires once the rate has
// settled or the level keeps swinging.
class QualitySettingsManager final : public Component {
private:
  int numberOfDataPoints = 0;
  float currentAverageFps = 0.f;

public:
  float TimeIntervalToAdaptQualitySettings = 2.f;
  float LowerFPSThreshold = 30.f;
  float UpperFPSThreshold = 50.f;

private:
  int stability = 0;
  bool lastMovementWasDown = false;
  int flickering = 0;

public:
  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

private:
  float UpdateCumulativeAverageFPS(float newFPS);
  Routine AdaptQuality();
};

}  // namespace egg
