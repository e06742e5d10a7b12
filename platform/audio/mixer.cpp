/*
 * Mixes playing voices into stereo, either directly in render() or on request after advance(). An
 * id leads through slotOf_ to an index in sources_, and one-shots refer to their source by that
 * same index, so a source keeps its slot until it is destroyed. Methods ending in Locked expect
 * the caller to hold mutex_. render() adds up the voices, then limits and clamps the sum.
 * advance() only moves positions and keeps copies of the voices of its final block, which
 * lastBlock() mixes later without taking the lock.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace egg {

namespace {

constexpr std::uint32_t kRoomForSources = 128;

// The finite test comes first because clamp would let NaN through; infinity also becomes 0, not 1.
float sanitizeVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Moves a voice on without mixing it. Returns false once a non-looping voice has run out.
bool stepVoice(double& position, double step, std::uint64_t frames, double length, bool loop) {
  position += step * static_cast<double>(frames);
  if (position < length) return true;
  if (!loop) return false;
  // The remainder covers several laps at once: a 100-frame loop at 90, stepped 512 frames at pitch
  // 2, reaches 1114 and lands on 14.
  position = std::fmod(position, length);
  return true;
}

// Mixes one voice into `out`; deactivates it when a non-looping clip runs out.
template <typename V>
void mixVoice(V& voice, float gain, float pitch, float* out, std::size_t frames) {
  const std::vector<std::int16_t>& samples = voice.clip->pcm();
  const std::size_t count = samples.size();
  if (count == 0) {
    voice.active = false;
    return;
  }
  // The voice stays active with its position untouched, so it resumes from the same place once the
  // pitch rises.
  if (pitch <= 0.0f) return;  // held in place, silent
  const double length = static_cast<double>(count);
  const double step = pitch;
  // A muted voice skips the sample loop but must still move on, or it would end late.
  if (gain <= 0.0f) {
    voice.active = stepVoice(voice.position, step, frames, length, voice.loop);
    return;
  }

  const std::int16_t* s = samples.data();
  constexpr float kToFloat = 1.0f / AudioClip::kFullScale;
  double pos = voice.position;
  for (std::size_t f = 0; f < frames; ++f) {
    if (pos >= length) {
      if (!voice.loop) {
        voice.active = false;
        return;
      }
      // One subtraction would not do: at pitch 16 a 3-frame loop can go from 2 to 18, several
      // lengths past its end.
      pos = std::fmod(pos, length);
    }
    // Linear interpolation between neighbours: position 2.25 gives three quarters of s[2] plus a
    // quarter of s[3].
    const std::size_t i = static_cast<std::size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i));
    const float a = static_cast<float>(s[i]) * kToFloat;
    // Past the last sample a loop reads on into its start; a one-time clip fades to silence.
    const float b = static_cast<float>(i + 1 < count ? s[i + 1] : (voice.loop ? s[0] : 0)) * kToFloat;
    const float x = (a + (b - a) * frac) * gain;
    out[2 * f] += x;
    out[2 * f + 1] += x;
    pos += step;
  }
  // Checked again after the last frame, so a clip that runs out exactly at the block's end turns
  // inactive now, as it would in stepVoice().
  if (pos >= length) {
    if (!voice.loop) {
      voice.active = false;
      return;
    }
    pos = std::fmod(pos, length);
  }
  voice.position = pos;
}

}  // namespace

// At least one voice must exist, since playOneShot() uses the target it finds without a null
// check.
Mixer::Mixer(std::size_t oneShotVoices) : oneShots_(std::max<std::size_t>(oneShotVoices, 1)) {
  scratch_.reserve(kBlockFrames * 2);
  snapshot_.reserve((kBlockFrames + PeakLimiter::kLatency) * 2);
  held_.reserve(64 + oneShots_.size());
  // Sources come and go with the pieces of a run: room, and map entries, for the most at once.
  sources_.reserve(kRoomForSources);
  freeSlots_.reserve(kRoomForSources);
  slotOf_.reserve(kRoomForSources);
  spareNodes_.reserve(kRoomForSources);
  for (std::uint32_t i = 0; i < kRoomForSources; ++i) {
    // Inserting and extracting leaves the map empty but yields an allocated node, whose key and
    // slot createSource() overwrites.
    slotOf_.emplace(i, i);
    spareNodes_.push_back(slotOf_.extract(i));
  }
}

// The pointer is good only while the lock is held, because createSource() may grow sources_ and
// move its elements.
Mixer::Source* Mixer::findLocked(SourceId id) {
  auto it = slotOf_.find(id);
  return it == slotOf_.end() ? nullptr : &sources_[it->second];
}

const Mixer::Source* Mixer::findLocked(SourceId id) const {
  auto it = slotOf_.find(id);
  return it == slotOf_.end() ? nullptr : &sources_[it->second];
}

void Mixer::reportUnknownLocked(SourceId id, const char* what) {
  // Once per mixer: the game may retry every frame, and one line is enough to find the fault.
  if (reportedUnknown_) return;
  reportedUnknown_ = true;
  logLine(std::string("audio: ") + what + " on sound source " + std::to_string(id) +
          ", which does not exist; the sound is dropped (further such calls are not logged)");
}

SourceId Mixer::createSource() {
  std::lock_guard lock(mutex_);
  SourceId id = nextId_++;
  // 0 is kNoSource, which marks an empty slot, so the counter steps past it.
  if (nextId_ == kNoSource) nextId_ = 1;
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(sources_.size());
    sources_.emplace_back();
  }
  // Clears whatever a reused slot held, so the new source starts at volume 1 and pitch 1 with no
  // main sound.
  sources_[slot] = Source{};
  sources_[slot].id = id;
  sources_[slot].main.slot = slot;
  if (!spareNodes_.empty()) {
    auto node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    node.key() = id;
    node.mapped() = slot;
    slotOf_.insert(std::move(node));
  } else {
    slotOf_.emplace(id, slot);
  }
  return id;
}

void Mixer::destroySource(SourceId id) {
  std::lock_guard lock(mutex_);
  auto it = slotOf_.find(id);
  if (it == slotOf_.end()) return;
  // Copied before extract(), which invalidates the iterator.
  const std::uint32_t slot = it->second;
  spareNodes_.push_back(slotOf_.extract(it));
  // One-shots know only the slot number; left active, they would go on under the next source to
  // take this slot.
  for (Voice& v : oneShots_) {
    if (v.slot == slot && v.active) {
      v.active = false;
      v.clip.reset();
    }
  }
  sources_[slot] = Source{};
  freeSlots_.push_back(slot);
}

void Mixer::play(SourceId id, ClipPtr clip, bool loop) {
  ClipPtr previous;  // released after the lock, away from the device thread's way
  std::lock_guard lock(mutex_);
  Source* src = findLocked(id);
  if (!src) {
    reportUnknownLocked(id, "play");
    return;
  }
  Voice& v = src->main;
  previous = std::move(v.clip);
  // Must be read before the next line moves `clip` away and leaves it null.
  v.active = clip && clip->frames() > 0;
  v.clip = std::move(clip);
  v.position = 0.0;
  v.loop = loop;
  v.volumeScale = 1.0f;
  v.started = ++startCounter_;
}

void Mixer::playOneShot(SourceId id, ClipPtr clip, float volumeScale) {
  ClipPtr previous;
  std::lock_guard lock(mutex_);
  auto it = slotOf_.find(id);
  if (it == slotOf_.end()) {
    reportUnknownLocked(id, "playOneShot");
    return;
  }
  if (!clip || clip->frames() == 0) return;
  Voice* target = nullptr;
  // Takes the first idle voice, or else the lowest start number, whichever source it belongs to:
  // with busy voices started 7, 3 and 9, the one numbered 3 is cut.
  for (Voice& v : oneShots_) {
    if (!v.active) {
      target = &v;
      break;
    }
    if (!target || v.started < target->started) target = &v;
  }
  previous = std::move(target->clip);
  target->clip = std::move(clip);
  target->active = true;
  target->position = 0.0;
  target->loop = false;
  // Only the lower end is bounded, so a scale above 1 makes the one-shot louder than its source's
  // volume.
  target->volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  target->slot = it->second;
  target->started = ++startCounter_;
}

void Mixer::stop(SourceId id) {
  ClipPtr previous;
  std::lock_guard lock(mutex_);
  auto it = slotOf_.find(id);
  if (it == slotOf_.end()) return;
  Source& src = sources_[it->second];
  // The source itself survives with its volume and pitch, ready for the next play().
  src.main.active = false;
  previous = std::move(src.main.clip);
  for (Voice& v : oneShots_) {
    if (v.slot == it->second && v.active) {
      v.active = false;
      v.clip.reset();
    }
  }
}

bool Mixer::isPlaying(SourceId id) const {
  std::lock_guard lock(mutex_);
  auto it = slotOf_.find(id);
  if (it == slotOf_.end()) return false;
  if (sources_[it->second].main.active) return true;
  for (const Voice& v : oneShots_) {
    if (v.active && v.slot == it->second) return true;
  }
  return false;
}

void Mixer::setVolume(SourceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Source* src = findLocked(id)) src->volume = sanitizeVolume(volume);
}

float Mixer::volume(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* src = findLocked(id);
  return src ? src->volume : 0.0f;
}

void Mixer::setPitch(SourceId id, float pitch) {
  std::lock_guard lock(mutex_);
  if (Source* src = findLocked(id)) {
    src->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 0.0f;
  }
}

float Mixer::pitch(SourceId id) const {
  std::lock_guard lock(mutex_);
  const Source* src = findLocked(id);
  return src ? src->pitch : 0.0f;
}

void Mixer::setMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = sanitizeVolume(volume);
}

float Mixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void Mixer::render(float* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  renderLocked(out, frames);
}

void Mixer::renderLocked(float* out, std::size_t frames) {
  // mixVoice() adds to the buffer, so it has to start at zero.
  std::fill(out, out + 2 * frames, 0.0f);
  for (Source& src : sources_) {
    if (src.id == kNoSource || !src.main.active) continue;
    mixVoice(src.main, src.volume * master_, src.pitch, out, frames);
  }
  for (Voice& v : oneShots_) {
    if (!v.active) continue;
    // The slot still belongs to a live source, because destroySource() ends its one-shots before
    // freeing it.
    const Source& src = sources_[v.slot];
    mixVoice(v, src.volume * v.volumeScale * master_, src.pitch, out, frames);
  }
  // Runs even when no voice is active, so that sound still in the limiter's delay comes out.
  limiter_.process(out, frames);
  // The limiter keeps well under full scale; this only guards the converter against a fault.
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::skipLocked(std::uint64_t frames) {
  auto skip = [&](Voice& v, float pitch) {
    // An active voice has a clip, since play() and playOneShot() activate only clips with frames.
    const std::size_t count = v.clip->frames();
    if (count == 0) {
      v.active = false;
      return;
    }
    if (pitch <= 0.0f) return;
    v.active = stepVoice(v.position, pitch, frames, static_cast<double>(count), v.loop);
  };
  for (Source& src : sources_) {
    if (src.id != kNoSource && src.main.active) skip(src.main, src.pitch);
  }
  for (Voice& v : oneShots_) {
    if (v.active) skip(v, sources_[v.slot].pitch);
  }
}

void Mixer::advance(double seconds) {
  // Written as a negated comparison so that NaN is turned away too.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  pendingFrames_ += seconds * kSampleRate;
  const double whole = std::floor(pendingFrames_);
  // At 0.4 frames a call the sum goes 0.4, 0.8, 1.2; the third call plays one frame and carries
  // 0.2.
  pendingFrames_ -= whole;
  // Only a mistaken step gets near this (millennia of audio); the cap keeps the count exact.
  const std::uint64_t frames = whole < 9.0e15 ? static_cast<std::uint64_t>(whole) : 9000000000000000ull;
  // Too short a step for a whole frame leaves the previous block in place for lastBlock().
  if (frames == 0) return;
  const std::size_t last = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kBlockFrames));
  std::lock_guard lock(mutex_);
  // For 1300 frames this skips 788, so the copies below are taken where the final 512 begin; the
  // last skipLocked() then covers those 512.
  if (frames > last) skipLocked(frames - last);
  held_.clear();
  for (const Source& src : sources_)
    if (src.id != kNoSource && src.main.active) held_.push_back({src.main, src.volume * master_, src.pitch});
  for (const Voice& v : oneShots_)
    if (v.active) {
      const Source& src = sources_[v.slot];
      held_.push_back({v, src.volume * v.volumeScale * master_, src.pitch});
    }
  heldFrames_ = last;
  heldMixed_ = false;
  skipLocked(last);
}

const std::vector<float>& Mixer::lastBlock() const {
  // Mixing moves the held copies' positions, so it must happen once per block; later calls return
  // the stored result. Before any advance() that result is empty.
  if (heldMixed_) return scratch_;
  // Within the reserved capacities: no allocation. The limiter's lag is run out with silence so
  // the block comes out where it sounded.
  snapshot_.assign((heldFrames_ + PeakLimiter::kLatency) * 2, 0.0f);
  for (Held& h : held_) mixVoice(h.voice, h.gain, h.pitch, snapshot_.data(), heldFrames_);
  // Without this, delayed samples and gain from the previous snapshot would leak into this one.
  snapshotLimiter_.reset();
  snapshotLimiter_.process(snapshot_.data(), heldFrames_ + PeakLimiter::kLatency);
  // Drops the first kLatency frames, which hold only the limiter's initial silence, and leaves
  // exactly heldFrames_ frames.
  scratch_.assign(snapshot_.begin() + 2 * PeakLimiter::kLatency, snapshot_.end());
  for (float& x : scratch_) x = std::clamp(x, -1.0f, 1.0f);
  heldMixed_ = true;
  return scratch_;
}

std::size_t Mixer::activeVoicesLocked() const {
  std::size_t n = 0;
  for (const Source& src : sources_) n += (src.id != kNoSource && src.main.active) ? 1 : 0;
  for (const Voice& v : oneShots_) n += v.active ? 1 : 0;
  return n;
}

std::size_t Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  return activeVoicesLocked();
}

// `count` is in floats, not frames: 512 stereo frames are 1024. An empty range gives 0.
float Mixer::peak(const float* samples, std::size_t count) {
  float p = 0.0f;
  for (std::size_t i = 0; i < count; ++i) p = std::max(p, std::fabs(samples[i]));
  return p;
}

float Mixer::rms(const float* samples, std::size_t count) {
  if (count == 0) return 0.0f;
  double sum = 0.0;
  // Summed in double to keep precision over long runs; samples 0.6 and 0.8 sum to 1, average 0.5
  // and give about 0.707.
  for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

}  // namespace egg
