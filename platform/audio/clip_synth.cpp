#include "platform/audio/clip_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace egg {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTau = 6.283185307179586;

// Our own generator so the noise is the same on every platform and standard library.
struct Lcg {
  std::uint32_t state;
  float next() {  // -1..1
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
  }
};

using Buffer = std::vector<float>;

Buffer silence(double seconds) { return Buffer(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f); }

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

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

// A bell-like tone: sine with a touch of the octave. Oscillator and decay run as recurrences;
// the long music pads would otherwise spend most of their time in sin and exp.
void tone(Buffer& buf, double start, double duration, double hz, double amp, double decay,
          double attack = 0.004, double octave = 0.25) {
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

// A glide from hz0 to hz1 (exponential in pitch); `odd` adds a third harmonic for a buzzier edge.
void sweep(Buffer& buf, double start, double duration, double hz0, double hz1, double amp,
           double decay, double odd = 0.0) {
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

// Low-passed noise whose cutoff moves from hz0 to hz1; `hump` shapes the level as a rise and fall
// instead of a decay.
void noise(Buffer& buf, Lcg& rng, double start, double duration, double amp, double decay,
           double hz0, double hz1, bool hump = false) {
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

// Scales the clip to a fixed peak so every sound sits at a known level below full scale.
Buffer normalized(Buffer buf, float target) {
  float p = 0.0f;
  for (float x : buf) p = std::max(p, std::fabs(x));
  if (p > 0.0f) {
    for (float& x : buf) x *= target / p;
  }
  return buf;
}

constexpr float kSfxPeak = 0.8f;
constexpr float kMusicPeak = 0.6f;

Buffer makeCoin() {
  Buffer b = silence(0.25);
  tone(b, 0.0, 0.09, noteHz(88), 0.5, 20.0);   // E6
  tone(b, 0.07, 0.18, noteHz(95), 0.5, 14.0);  // B6
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeBigCoin() {
  Buffer b = silence(0.5);
  const int notes[] = {84, 88, 91};  // C6 E6 G6, then a ringing C7
  for (int i = 0; i < 3; ++i) tone(b, 0.07 * i, 0.12, noteHz(notes[i]), 0.45, 15.0);
  tone(b, 0.21, 0.29, noteHz(96), 0.5, 7.0);
  tone(b, 0.21, 0.29, noteHz(91), 0.25, 7.0);
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeBadCoin() {
  Buffer b = silence(0.4);
  sweep(b, 0.0, 0.18, 620.0, 470.0, 0.5, 4.0, 0.3);
  sweep(b, 0.17, 0.23, 440.0, 160.0, 0.5, 3.0, 0.3);
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeJump() {
  Buffer b = silence(0.25);
  sweep(b, 0.0, 0.25, 280.0, 900.0, 0.6, 6.0, 0.1);
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeRun() {  // four soft footfalls; loops
  Buffer b = silence(0.6);
  Lcg rng{0x52554eu};
  for (int i = 0; i < 4; ++i) noise(b, rng, 0.15 * i, 0.07, 0.7, 45.0, 900.0, 500.0);
  return normalized(std::move(b), 0.45f);
}

Buffer makeBomb() {
  Buffer b = silence(0.8);
  Lcg rng{0xb0b0u};
  noise(b, rng, 0.0, 0.8, 0.9, 5.0, 2500.0, 300.0);
  sweep(b, 0.0, 0.6, 110.0, 38.0, 0.8, 6.0);
  return normalized(std::move(b), 0.9f);
}

Buffer makeDoor() {  // a short creak, then the thud of it shutting
  Buffer b = silence(0.5);
  Lcg rng{0xd00du};
  sweep(b, 0.0, 0.3, 190.0, 130.0, 0.25, 1.0, 0.6);
  sweep(b, 0.3, 0.2, 85.0, 55.0, 0.7, 18.0);
  noise(b, rng, 0.3, 0.2, 0.6, 25.0, 1200.0, 400.0);
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeTick() {
  Buffer b = silence(0.1);
  Lcg rng{0x71c4u};
  tone(b, 0.0, 0.1, 1000.0, 0.6, 40.0, 0.001, 0.1);
  noise(b, rng, 0.0, 0.006, 0.4, 300.0, 8000.0, 8000.0);
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeGo() {
  Buffer b = silence(0.3);
  tone(b, 0.0, 0.3, noteHz(84), 0.45, 7.0);  // C6
  tone(b, 0.0, 0.3, noteHz(91), 0.35, 7.0);  // G6
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeWoosh() {
  Buffer b = silence(0.4);
  Lcg rng{0x3005u};
  noise(b, rng, 0.0, 0.4, 1.0, 0.0, 250.0, 4000.0, true);
  return normalized(std::move(b), 0.7f);
}

Buffer makeCelebration() {
  Buffer b = silence(1.5);
  const int arp[] = {72, 76, 79, 84, 88, 91, 96};  // C major up three octaves
  for (int i = 0; i < 7; ++i) tone(b, 0.1 * i, 0.25, noteHz(arp[i]), 0.35, 9.0);
  for (int n : {72, 76, 79, 84}) tone(b, 0.75, 0.75, noteHz(n), 0.2, 3.5, 0.01);
  return normalized(std::move(b), kSfxPeak);
}

Buffer makeUiClick() {
  Buffer b = silence(0.08);
  Lcg rng{0xc11cu};
  tone(b, 0.0, 0.08, 2000.0, 0.5, 60.0, 0.0005, 0.0);
  noise(b, rng, 0.0, 0.004, 0.3, 400.0, 9000.0, 9000.0);
  return normalized(std::move(b), 0.7f);
}

// A chord as a soft pad: every note held for the chord's span with a gentle decay.
void pad(Buffer& b, double start, double duration, const std::array<int, 3>& notes, double amp) {
  for (int n : notes) tone(b, start, duration, noteHz(n), amp, 0.6, 0.05, 0.4);
}

Buffer makeMenuMusic() {  // 120 bpm, four bars of C G Am F
  Buffer b = silence(8.0);
  const std::array<int, 3> chords[] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
  const int roots[] = {48, 43, 45, 41};
  for (int c = 0; c < 4; ++c) {
    pad(b, 2.0 * c, 2.0, chords[c], 0.12);
    for (int beat = 0; beat < 4; ++beat) tone(b, 2.0 * c + 0.5 * beat, 0.45, noteHz(roots[c]), 0.3, 5.0, 0.01);
  }
  // Eighth-note melody over the pentatonic scale; 0 is a rest.
  const int melody[32] = {76, 0, 79, 76, 74, 0, 72, 74,  74, 0, 79, 0, 81, 79, 74, 0,
                          76, 0, 72, 76, 81, 0, 79, 76,  77, 0, 76, 74, 72, 0, 0, 0};
  for (int i = 0; i < 32; ++i) {
    if (melody[i]) tone(b, 0.25 * i, 0.24, noteHz(melody[i]), 0.22, 6.0, 0.006);
  }
  return normalized(std::move(b), kMusicPeak);
}

Buffer makeRunMusic() {  // 150 bpm, five bars of Am F C G with kick, hats and a running arpeggio
  Buffer b = silence(8.0);
  Lcg rng{0x70a4u};
  const double beat = 0.4;
  const int roots[] = {45, 41, 48, 43};
  const int arps[4][4] = {{69, 72, 76, 72}, {65, 69, 72, 69}, {72, 76, 79, 76}, {67, 71, 74, 71}};
  for (int sixteenth = 0; sixteenth < 80; ++sixteenth) {
    const double t = sixteenth * beat / 4.0;
    const int chord = sixteenth / 20;  // 2 s per chord
    tone(b, t, 0.095, noteHz(arps[chord][sixteenth % 4] + 12), 0.12, 14.0, 0.003);
    if (sixteenth % 2 == 0) tone(b, t, 0.19, noteHz(roots[chord]), 0.3, 9.0, 0.005);
    if (sixteenth % 4 == 2) noise(b, rng, t, 0.05, 0.18, 70.0, 7000.0, 7000.0);
    if (sixteenth % 4 == 0) sweep(b, t, 0.15, 130.0, 45.0, 0.55, 22.0);
  }
  return normalized(std::move(b), kMusicPeak);
}

Buffer makeGameOverMusic() {  // slow Am F E with a falling line
  Buffer b = silence(6.0);
  const std::array<int, 3> chords[] = {{57, 60, 64}, {53, 57, 60}, {52, 56, 59}};
  const int roots[] = {45, 41, 40};
  for (int c = 0; c < 3; ++c) {
    pad(b, 2.0 * c, 2.0, chords[c], 0.14);
    tone(b, 2.0 * c, 1.0, noteHz(roots[c]), 0.3, 2.0, 0.02);
    tone(b, 2.0 * c + 1.0, 1.0, noteHz(roots[c]), 0.25, 2.0, 0.02);
  }
  const int line[8] = {76, 74, 72, 71, 72, 69, 68, 0};
  for (int i = 0; i < 8; ++i) {
    if (line[i]) tone(b, 0.75 * i, 0.7, noteHz(line[i]), 0.2, 2.5, 0.02);
  }
  return normalized(std::move(b), kMusicPeak);
}

struct Entry {
  std::string_view name;
  Buffer (*make)();
  std::once_flag once;
  ClipPtr clip;
};

std::array<Entry, 15>& library() {
  static std::array<Entry, 15> entries{{
      {"coin", makeCoin, {}, {}},
      {"bigcoin", makeBigCoin, {}, {}},
      {"badcoin", makeBadCoin, {}, {}},
      {"jump", makeJump, {}, {}},
      {"run", makeRun, {}, {}},
      {"bomb", makeBomb, {}, {}},
      {"door", makeDoor, {}, {}},
      {"tick", makeTick, {}, {}},
      {"go", makeGo, {}, {}},
      {"woosh", makeWoosh, {}, {}},
      {"celebration", makeCelebration, {}, {}},
      {"menu_music", makeMenuMusic, {}, {}},
      {"run_music", makeRunMusic, {}, {}},
      {"gameover_music", makeGameOverMusic, {}, {}},
      {"ui_click", makeUiClick, {}, {}},
  }};
  return entries;
}

}  // namespace

ClipPtr synthClip(std::string_view name) {
  for (Entry& e : library()) {
    if (e.name != name) continue;
    std::call_once(e.once, [&e] {
      e.clip = std::make_shared<const AudioClip>(std::string(e.name), e.make());
    });
    return e.clip;
  }
  return nullptr;
}

std::vector<std::string> synthClipNames() {
  std::vector<std::string> names;
  for (const Entry& e : library()) names.emplace_back(e.name);
  return names;
}

std::future<void> synthAllClipsInBackground() {
  return std::async(std::launch::async, [] {
    for (const Entry& e : library()) synthClip(e.name);
  });
}

}  // namespace egg
