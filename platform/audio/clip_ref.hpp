#pragma once
#include <string>

#include "platform/audio/audio_clip.hpp"

namespace egg {

// A sound clip named in scene data; the loader checks the name and fills in the clip.
struct ClipRef {
  std::string name;
  ClipPtr clip;
  explicit operator bool() const { return clip != nullptr; }
};

}  // namespace egg
