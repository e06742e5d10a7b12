#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace egg {

// A sound as mono float samples at the mixer's output rate, so playback never converts rates;
// only pitch resamples.
class AudioClip {
public:
  static constexpr int kSampleRate = 48000;

  AudioClip(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  std::size_t frames() const { return samples_.size(); }
  // Seconds the clip lasts at pitch 1.
  double length() const { return static_cast<double>(samples_.size()) / kSampleRate; }

private:
  std::string name_;
  std::vector<float> samples_;
};

// Clips are shared read-only between the game (which holds them in scene data) and the voices
// playing them.
using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace egg
