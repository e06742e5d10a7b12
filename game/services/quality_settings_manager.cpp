#include "game/services/quality_settings_manager.hpp"

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void QualitySettingsManager::reflect(Reflector& r) {
  // The private counters are listed too: the report and the trace show how the adaptation went.
  r.field("numberOfDataPoints", numberOfDataPoints);
  r.field("currentAverageFps", currentAverageFps);
  r.field("TimeIntervalToAdaptQualitySettings", TimeIntervalToAdaptQualitySettings);
  r.field("LowerFPSThreshold", LowerFPSThreshold);
  r.field("UpperFPSThreshold", UpperFPSThreshold);
  r.field("stability", stability);
  r.field("lastMovementWasDown", lastMovementWasDown);
  r.field("flickering", flickering);
}

void QualitySettingsManager::onStart() { startRoutine(AdaptQuality()); }

// A zero frame time gives an infinite sample on purpose: the mean then reads as "above the
// upper threshold" (or as NaN, settled) exactly as the float arithmetic has it.
void QualitySettingsManager::onFrame() { UpdateCumulativeAverageFPS(1.f / time().delta); }

float QualitySettingsManager::UpdateCumulativeAverageFPS(float newFPS) {
  ++numberOfDataPoints;
  currentAverageFps += (newFPS - currentAverageFps) / static_cast<float>(numberOfDataPoints);
  return currentAverageFps;
}

Routine QualitySettingsManager::AdaptQuality() {
  while (true) {
    co_await seconds(TimeIntervalToAdaptQualitySettings);
    if (currentAverageFps < LowerFPSThreshold) {
      engine().quality.decreaseLevel(false);
      --stability;
      if (!lastMovementWasDown) ++flickering;
      lastMovementWasDown = true;
      if (flickering >= 2) scene().destroy(*this);
    } else if (currentAverageFps > UpperFPSThreshold) {
      engine().quality.increaseLevel(false);
      --stability;
      if (lastMovementWasDown) ++flickering;
      lastMovementWasDown = false;
    } else {
      ++stability;
    }
    if (stability >= 4) scene().destroy(*this);
    numberOfDataPoints = 0;
    currentAverageFps = 0.f;
  }
}

}  // namespace egg
