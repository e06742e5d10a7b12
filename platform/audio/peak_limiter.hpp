#pragma once
#include <array>
#include <cstddef>

namespace egg {

// A look-ahead peak limiter for the master bus, linked across both channels.
//
// The signal runs through a short delay while the gain looks ahead at what is coming: a peak
// above the ceiling is met by a gain that has already eased down to it (a smooth ramp over the
// look-ahead), so no sample leaves above the ceiling, and the gain then recovers slowly. Below
// the ceiling the gain is exactly 1 and the signal passes unchanged, only delayed. All storage
// is fixed: process() neither allocates nor frees, so it may run on a device thread.
class PeakLimiter {
public:
  static constexpr float kCeiling = 0.891f;                // -1 dBFS: headroom for the converter after us
  static constexpr std::size_t kLookAhead = 64;            // frames, about 1.5 ms at 44.1 kHz
  static constexpr std::size_t kLatency = kLookAhead - 1;  // what the output lags the input by
  static constexpr double kReleaseSeconds = 0.15;          // time constant of the recovery

  explicit PeakLimiter(int sampleRate);

  // Limits `frames` interleaved stereo frames in place; the output lags by kLatency frames.
  void process(float* stereo, std::size_t frames);
  // Back to rest: unity gain, an empty (silent) delay.
  void reset();
  // The gain applied to the latest output frame (1 when nothing is being limited).
  float gain() const { return gain_; }

private:
  double releaseStep(double env) const;

  double releaseCoef_;
  // Gains each input frame would need, for the window minimum (a monotonic queue in a ring).
  std::array<float, kLookAhead> minValue_{};
  std::array<std::size_t, kLookAhead> minIndex_{};
  std::size_t minHead_ = 0, minCount_ = 0;
  // The smoothed envelope's last kLookAhead values, averaged into the applied gain.
  std::array<double, kLookAhead> envRing_{};  // double: the slow release must not stall short of 1
  double envSum_ = 0.0;
  std::size_t below_ = 0;  // entries of the ring below unity
  double env_ = 1.0;
  // The delayed signal.
  std::array<float, 2 * kLatency> delay_{};
  std::size_t index_ = 0;  // frames processed since reset
  float gain_ = 1.0f;
};

}  // namespace egg
