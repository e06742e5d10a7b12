/*
 * Synthesises the game's effects and music. Each maker starts from a silent buffer of the clip's
 * length in seconds, mixes notes, sweeps and noise into it at set times, and returns it levelled
 * to a chosen peak, so the amplitudes inside a maker matter relative to each other. Noise comes
 * from a generator with a constant seed in each maker. registerGameSounds gives the library the
 * makers themselves, not finished buffers.
 */
#include "game/content/sounds.hpp"

#include <array>
#include <initializer_list>
#include <utility>

#include "platform/audio/clip_library.hpp"
#include "platform/audio/synth.hpp"

namespace egg {

namespace {

using namespace synth;

// The usual peak for effects; the run loop, bomb, woosh and click pass their own. Music peaks
// lower, which leaves room for effects over it.
constexpr float kSfxPeak = 0.8f;
constexpr float kMusicPeak = 0.6f;

// The second note enters 0.02 s before the first ends, so there is no gap, and 0.07 + 0.18 fills
// the buffer exactly.
Buffer makeCoin() {
  Buffer b = silence(0.25);
  tone(b, 0.0, 0.09, noteHz(88), 0.5, 20.0);   // E6
  tone(b, 0.07, 0.18, noteHz(95), 0.5, 14.0);  // B6
  return normalized(std::move(b), kSfxPeak);
}

// The steps start at 0, 0.07 and 0.14 s; the last C and the G under it ring from 0.21 to 0.5 s,
// the buffer's end.
Buffer makeBigCoin() {
  Buffer b = silence(0.5);
  const int notes[] = {84, 88, 91};  // C6 E6 G6, then a ringing C7
  for (int i = 0; i < 3; ++i) tone(b, 0.07 * i, 0.12, noteHz(notes[i]), 0.45, 15.0);
  tone(b, 0.21, 0.29, noteHz(96), 0.5, 7.0);
  tone(b, 0.21, 0.29, noteHz(91), 0.25, 7.0);
  return normalized(std::move(b), kSfxPeak);
}

// Two falling sweeps, the second lower and with a longer drop, overlapping by 0.01 s.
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

// Footfalls start every 0.15 s and last 0.07 s. The last ends at 0.52 s, so the 0.08 s left before
// the loop point equals the gap between the others and the beat stays even.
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

// The seventh note of the run lasts from 0.6 to 0.85 s, so the closing chord, entering at 0.75 s,
// overlaps it.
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

// A beat lasts 0.5 s and a bar 2 s, so four chords and 32 melody steps of 0.25 s both fill the 8
// s.
Buffer makeMenuMusic() {  // 120 bpm, four bars of C G Am F
  Buffer b = silence(8.0);
  const std::array<int, 3> chords[] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
  const int roots[] = {48, 43, 45, 41};
  for (int c = 0; c < 4; ++c) {
    pad(b, 2.0 * c, 2.0, chords[c], 0.12);
    for (int beat = 0; beat < 4; ++beat) tone(b, 2.0 * c + 0.5 * beat, 0.45, noteHz(roots[c]), 0.3, 5.0, 0.01);
  }
  // Eighth-note melody over the pentatonic scale; 0 is a rest.
  const int melody[32] = {76, 0, 79, 76, 74, 0, 72, 74, 74, 0, 79, 0,  81, 79, 74, 0,
                          76, 0, 72, 76, 81, 0, 79, 76, 77, 0, 76, 74, 72, 0,  0,  0};
  for (int i = 0; i < 32; ++i) {
    if (melody[i]) tone(b, 0.25 * i, 0.24, noteHz(melody[i]), 0.22, 6.0, 0.006);
  }
  return normalized(std::move(b), kMusicPeak);
}

// A sixteenth lasts 0.1 s, so 80 of them fill the 8 s. Each chord holds for 20 sixteenths, five
// beats, so chords do not change on the bar lines.
Buffer makeRunMusic() {  // 150 bpm, five bars of Am F C G with kick, hats and a running arpeggio
  Buffer b = silence(8.0);
  Lcg rng{0x70a4u};
  const double beat = 0.4;
  const int roots[] = {45, 41, 48, 43};
  const int arps[4][4] = {{69, 72, 76, 72}, {65, 69, 72, 69}, {72, 76, 79, 76}, {67, 71, 74, 71}};
  for (int sixteenth = 0; sixteenth < 80; ++sixteenth) {
    const double t = sixteenth * beat / 4.0;
    const int chord = sixteenth / 20;  // 2 s per chord
    // The table is played an octave up by adding 12: sixteenth 45 falls in chord 2 at step 1, so
    // note 76 sounds as 88.
    tone(b, t, 0.095, noteHz(arps[chord][sixteenth % 4] + 12), 0.12, 14.0, 0.003);
    // Bass on every eighth, kick on every beat, and the hat halfway between two kicks.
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
  // Eight steps of 0.75 s span the same 6 s as three chords of 2 s, so the line moves across the
  // chord changes; the closing 0 is a rest.
  const int line[8] = {76, 74, 72, 71, 72, 69, 68, 0};
  for (int i = 0; i < 8; ++i) {
    if (line[i]) tone(b, 0.75 * i, 0.7, noteHz(line[i]), 0.2, 2.5, 0.02);
  }
  return normalized(std::move(b), kMusicPeak);
}

}  // namespace

// Scene data refers to these names, so a name changed here has to change there too.
void registerGameSounds(ClipLibrary& library) {
  library.add("coin", makeCoin);
  library.add("bigcoin", makeBigCoin);
  library.add("badcoin", makeBadCoin);
  library.add("jump", makeJump);
  library.add("run", makeRun);
  library.add("bomb", makeBomb);
  library.add("door", makeDoor);
  library.add("tick", makeTick);
  library.add("go", makeGo);
  library.add("woosh", makeWoosh);
  library.add("celebration", makeCelebration);
  library.add("menu_music", makeMenuMusic);
  library.add("run_music", makeRunMusic);
  library.add("gameover_music", makeGameOverMusic);
  library.add("ui_click", makeUiClick);
}

}  // namespace egg
