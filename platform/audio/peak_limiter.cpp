#include "platform/audio/peak_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace egg {

namespace {
// Close enough to unity to snap there: the step is far below hearing, and the signal is then
// passed bit for bit again.
constexpr double kUnitySnap = 1e-4;
// Aims a hair under the ceiling, so that rounding in the gain never lifts a peak over it.
constexpr float kTarget = PeakLimiter::kCeiling * (1.0f - 1e-6f);
}  // namespace

PeakLimiter::PeakLimiter(int sampleRate)
    : releaseCoef_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1)))) {
  reset();
}

void PeakLimiter::reset() {
  minHead_ = minCount_ = 0;
  envRing_.fill(1.0);
  envSum_ = static_cast<double>(kLookAhead);
  env_ = 1.0;
  below_ = 0;
  delay_.fill(0.0f);
  index_ = 0;
  gain_ = 1.0f;
}

double PeakLimiter::releaseStep(double env) const {
  const double next = env + (1.0 - env) * releaseCoef_;
  return 1.0 - next < kUnitySnap ? 1.0 : next;
}

void PeakLimiter::process(float* s, std::size_t frames) {
  constexpr std::size_t L = kLookAhead;
  for (std::size_t f = 0; f < frames; ++f, ++index_) {
    const float left = s[2 * f], right = s[2 * f + 1];
    const float level = std::max(std::fabs(left), std::fabs(right));
    // NaN fails the comparison and asks for no gain change; the final guard deals with it.
    const float need = level > kTarget ? kTarget / level : 1.0f;

    // Least gain needed over the look-ahead window.
    if (minCount_ > 0 && minIndex_[minHead_] + L <= index_) {
      minHead_ = (minHead_ + 1) % L;
      --minCount_;
    }
    while (minCount_ > 0 && minValue_[(minHead_ + minCount_ - 1) % L] >= need) --minCount_;
    const std::size_t back = (minHead_ + minCount_) % L;
    minValue_[back] = need;
    minIndex_[back] = index_;
    ++minCount_;
    const float hold = minValue_[minHead_];

    // Falls at once to what the window needs, recovers slowly; the average over the window
    // turns the fall into a ramp that is complete when the peak leaves the delay.
    env_ = std::min(static_cast<double>(hold), releaseStep(env_));
    const std::size_t slot = index_ % L;
    if (envRing_[slot] < 1.0) --below_;
    if (env_ < 1.0) ++below_;
    envSum_ += env_ - envRing_[slot];
    envRing_[slot] = env_;
    if (below_ == 0) envSum_ = static_cast<double>(L);  // no drift left behind by a burst
    gain_ = below_ == 0 ? 1.0f : std::min(1.0f, static_cast<float>(envSum_ / static_cast<double>(L)));

    const std::size_t d = 2 * (index_ % kLatency);
    const float outLeft = delay_[d], outRight = delay_[d + 1];
    delay_[d] = left;
    delay_[d + 1] = right;
    s[2 * f] = outLeft * gain_;
    s[2 * f + 1] = outRight * gain_;
  }
}

}  // namespace egg
