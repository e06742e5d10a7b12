#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/audio/audio_clip.hpp"

namespace egg::synth {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTau = 6.283185307179586;

// Sample range of [start, start + duration) clipped to the buffer.
struct Span {
  std::size_t begin, end;
};
Span span(const Buffer& buf, double start, double duration) {
  const auto clip = [&](double t) {
    return std::min(buf.size(), static_cast<std::size_t>(std::max(0.0, std::round(t * kRate))));
  };
  return {clip(start), clip(start + duration)};
}

// Attack ramp and a short release into the end, so no note clicks on or off (and loops wrap at
// silence). The exponential decay is applied by the callers.
double edges(double t, double length, double attack) {
  const double release = std::min(0.012, length * 0.25);
  const double a = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
  return a * std::clamp((length - t) / release, 0.0, 1.0);
}

double envelope(double t, double length, double attack, double decay) {
  return edges(t, length, attack) * std::exp(-decay * t);
}

}  // namespace

Buffer silence(double seconds) { return Buffer(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f); }

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Oscillator and decay run as recurrences: long music pads would otherwise spend most of their
// time in sin and exp.
void tone(Buffer& buf, double start, double duration, double hz, double amp, double decay, double attack,
          double octave) {
  const Span s = span(buf, start, duration);
  const double length = static_cast<double>(s.end - s.begin) / kRate;
  const double rc = std::cos(kTau * hz / kRate), rs = std::sin(kTau * hz / kRate);
  const double fall = std::exp(-decay / kRate);
  double c = 1.0, sn = 0.0, level = amp;
  for (std::size_t i = s.begin; i < s.end; ++i) {
    const double t = static_cast<double>(i - s.begin) / kRate;
    buf[i] += static_cast<float>(level * edges(t, length, attack) * (sn + octave * 2.0 * sn * c));
    const double nc = c * rc - sn * rs;
    sn = sn * rc + c * rs;
    c = nc;
    level *= fall;
  }
}

void sweep(Buffer& buf, double start, double duration, double hz0, double hz1, double amp, double decay, double odd) {
  const Span s = span(buf, start, duration);
  const double length = static_cast<double>(s.end - s.begin) / kRate;
  double phase = 0.0;
  for (std::size_t i = s.begin; i < s.end; ++i) {
    const double t = static_cast<double>(i - s.begin) / kRate;
    const double hz = hz0 * std::pow(hz1 / hz0, t / length);
    phase += kTau * hz / kRate;
    buf[i] += static_cast<float>(amp * envelope(t, length, 0.004, decay) *
                                 (std::sin(phase) + odd * std::sin(3.0 * phase)));
  }
}

void noise(Buffer& buf, Lcg& rng, double start, double duration, double amp, double decay, double hz0, double hz1,
           bool hump) {
  const Span s = span(buf, start, duration);
  const double length = static_cast<double>(s.end - s.begin) / kRate;
  double low = 0.0, lower = 0.0;  // two one-pole stages for a steeper, breathier roll-off
  for (std::size_t i = s.begin; i < s.end; ++i) {
    const double t = static_cast<double>(i - s.begin) / kRate;
    const double u = t / length;
    const double hz = hump ? hz0 + (hz1 - hz0) * std::sin(3.141592653589793 * u) : hz0 + (hz1 - hz0) * u;
    const double k = 1.0 - std::exp(-kTau * hz / kRate);
    low += k * (rng.next() - low);
    lower += k * (low - lower);
    const double level = hump ? std::pow(std::sin(3.141592653589793 * u), 2.0) : envelope(t, length, 0.002, decay);
    buf[i] += static_cast<float>(amp * level * lower);
  }
}

Buffer normalized(Buffer buf, float target) {
  float p = 0.0f;
  for (float x : buf) p = std::max(p, std::fabs(x));
  if (p > 0.0f) {
    for (float& x : buf) x *= target / p;
  }
  return buf;
}

}  // namespace egg::synth
