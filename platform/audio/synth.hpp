#pragma once
#include <cstdint>
#include <vector>

namespace egg::synth {

// Building blocks for clips made in code: everything mixes into a mono buffer at
// AudioClip::kSampleRate. Times and durations are in seconds; a note's span is clipped to the
// buffer.
using Buffer = std::vector<float>;

// Our own generator so the noise is the same on every platform and standard library.
struct Lcg {
  std::uint32_t state;
  float next() {  // -1..1
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
  }
};

Buffer silence(double seconds);

// Equal-tempered pitch of a MIDI note number (69 is A4, 440 Hz).
double noteHz(int midi);

// A bell-like tone: sine with `octave` of the octave above, decaying by `decay` per second after
// an `attack` ramp.
void tone(Buffer& buf, double start, double duration, double hz, double amp, double decay, double attack = 0.004,
          double octave = 0.25);

// A glide from hz0 to hz1 (exponential in pitch); `odd` adds a third harmonic for a buzzier edge.
void sweep(Buffer& buf, double start, double duration, double hz0, double hz1, double amp, double decay,
           double odd = 0.0);

// Low-passed noise whose cutoff moves from hz0 to hz1; `hump` shapes the level as a rise and fall
// instead of a decay.
void noise(Buffer& buf, Lcg& rng, double start, double duration, double amp, double decay, double hz0, double hz1,
           bool hump = false);

// Scales the clip to a fixed peak so every sound sits at a known level below full scale.
Buffer normalized(Buffer buf, float target);

}  // namespace egg::synth
