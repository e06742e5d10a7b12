#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace egg {

// A sound as mono samples at the mixer's output rate, so playback never converts rates; only
// pitch resamples. Kept as 16-bit PCM: half the memory of float, and its rounding sits about
// 96 dB below full scale, far under anything a player hears.
class AudioClip {
public:
  static constexpr int kSampleRate = 48000;
  // One step is 1/kFullScale, so halves, quarters and the like stay exact; +1 itself becomes the
  // top step just below it.
  static constexpr float kFullScale = 32768.0f;

  // Samples beyond -1..1 are clipped to it.
  AudioClip(std::string name, const std::vector<float>& samples);

  const std::string& name() const { return name_; }
  const std::vector<std::int16_t>& pcm() const { return pcm_; }
  float sample(std::size_t i) const { return static_cast<float>(pcm_[i]) * (1.0f / kFullScale); }
  // Every sample back as float, for analysis.
  std::vector<float> decoded() const;
  std::size_t frames() const { return pcm_.size(); }
  // Seconds the clip lasts at pitch 1.
  double length() const { return static_cast<double>(pcm_.size()) / kSampleRate; }

private:
  std::string name_;
  std::vector<std::int16_t> pcm_;
};

// Clips are shared read-only between the game (which holds them in scene data) and the voices
// playing them.
using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace egg
