#include "platform/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>

namespace egg {

AudioClip::AudioClip(std::string name, const std::vector<float>& samples) : name_(std::move(name)) {
  pcm_.reserve(samples.size());
  for (float x : samples) {
    // NaN maps to silence rather than to whatever the conversion makes of it.
    const float scaled = std::isnan(x) ? 0.0f : std::clamp(x * kFullScale, -kFullScale, kFullScale - 1.0f);
    pcm_.push_back(static_cast<std::int16_t>(std::lrint(scaled)));
  }
}

std::vector<float> AudioClip::decoded() const {
  std::vector<float> out(pcm_.size());
  for (std::size_t i = 0; i < pcm_.size(); ++i) out[i] = sample(i);
  return out;
}

}  // namespace egg
