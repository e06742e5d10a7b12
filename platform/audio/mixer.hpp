#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/peak_limiter.hpp"

namespace egg {

using SourceId = std::uint32_t;
inline constexpr SourceId kNoSource = 0;

// Mixes every sound source into interleaved stereo at the clips' rate.
//
// A source has one main sound (play) and any number of one-shots layered on it (playOneShot),
// sharing the source's volume and pitch. The game thread calls everything except render(), which
// a device may call from its own thread; a short mutex guards the shared state. render() neither
// allocates nor frees: voice storage is preallocated and a finished voice keeps its clip until
// the game thread reuses the slot, so the last reference to a clip is never dropped there.
//
// Ids that do not name a live source (never created, or destroyed) are ignored by the setters and
// read as silent defaults, so a stale id cannot crash the game.
class Mixer {
public:
  static constexpr int kSampleRate = AudioClip::kSampleRate;
  static constexpr std::size_t kDefaultOneShotVoices = 64;
  // advance() mixes at most this many frames per call; lastBlock() holds them.
  static constexpr std::size_t kBlockFrames = 512;
  static constexpr float kMaxPitch = 16.0f;

  explicit Mixer(std::size_t oneShotVoices = kDefaultOneShotVoices);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  static constexpr int sampleRate() { return kSampleRate; }

  SourceId createSource();
  // Ends the source's sounds; its id is never handed out again.
  void destroySource(SourceId id);

  // Replaces the source's main sound with `clip` from its start. A null or empty clip just ends
  // the main sound. One-shots keep playing.
  void play(SourceId id, ClipPtr clip, bool loop);
  // Layers `clip` once on the source at volume × volumeScale without touching the main sound.
  // When every one-shot voice is busy the oldest one is cut for the new one.
  void playOneShot(SourceId id, ClipPtr clip, float volumeScale);
  // Ends the main sound and every one-shot of the source.
  void stop(SourceId id);
  // True while any sound of the source, one-shots included, still sounds. A sound held at
  // pitch 0 or muted at volume 0 still counts.
  bool isPlaying(SourceId id) const;

  // 0..1. Volume 0 silences the source while its sounds keep moving on and end on time.
  void setVolume(SourceId id, float volume);
  float volume(SourceId id) const;
  // Playback-rate factor, 0..kMaxPitch. At 0 the source's sounds hold their place and are silent.
  void setPitch(SourceId id, float pitch);
  float pitch(SourceId id) const;
  void setMasterVolume(float volume);
  float masterVolume() const;

  // Writes `frames` stereo frames (2 × frames floats, left then right). The sum runs through the
  // master bus limiter: it stays at or below PeakLimiter::kCeiling however many loud sounds
  // overlap, and comes out PeakLimiter::kLatency frames after the voices sounded it.
  void render(float* outStereoInterleaved, std::size_t frames);

  // For a device without hardware: moves every voice on by `seconds` of the caller's clock,
  // carrying fractions of a frame so many small steps add up exactly. Nothing is mixed: the
  // voices of the final block are kept, and lastBlock() mixes them when someone listens.
  void advance(double seconds);
  // The final block of the last advance(), as it sounded (limited like render(), by a limiter
  // starting at rest, and without render()'s lag); read it on the thread that calls advance().
  const std::vector<float>& lastBlock() const;

  // Voices currently sounding, main and one-shots.
  std::size_t activeVoices() const;

  static float peak(const float* samples, std::size_t count);
  static float rms(const float* samples, std::size_t count);

private:
  struct Voice {
    ClipPtr clip;
    double position = 0.0;  // in clip frames
    float volumeScale = 1.0f;
    bool loop = false;
    bool active = false;
    std::uint32_t slot = 0;     // owning source's slot
    std::uint64_t started = 0;  // start order, to find the oldest one-shot
  };
  struct Source {
    SourceId id = kNoSource;
    float volume = 1.0f;
    float pitch = 1.0f;
    Voice main;
  };

  Source* findLocked(SourceId id);
  const Source* findLocked(SourceId id) const;
  void reportUnknownLocked(SourceId id, const char* what);
  void renderLocked(float* out, std::size_t frames);
  void skipLocked(std::uint64_t frames);
  std::size_t activeVoicesLocked() const;

  mutable std::mutex mutex_;
  std::vector<Source> sources_;
  std::vector<std::uint32_t> freeSlots_;
  std::unordered_map<SourceId, std::uint32_t> slotOf_;
  // Entries of destroyed sources, kept for the next ones: sources come and go with the pieces.
  std::vector<std::unordered_map<SourceId, std::uint32_t>::node_type> spareNodes_;
  std::vector<Voice> oneShots_;
  SourceId nextId_ = 1;
  std::uint64_t startCounter_ = 0;
  float master_ = 1.0f;
  bool reportedUnknown_ = false;

  double pendingFrames_ = 0.0;  // advance(): fraction of a frame not yet played
  // The voices sounding as advance()'s final block began, with their gain and pitch then.
  struct Held {
    Voice voice;
    float gain = 0.f;
    float pitch = 0.f;
  };
  mutable std::vector<Held> held_;
  std::size_t heldFrames_ = 0;
  mutable bool heldMixed_ = true;
  mutable std::vector<float> scratch_;
  mutable std::vector<float> snapshot_;  // the held block followed by the limiter's lag
  PeakLimiter limiter_{kSampleRate};
  mutable PeakLimiter snapshotLimiter_{kSampleRate};
};

}  // namespace egg
