#include "platform/audio/clip_ref.hpp"

#include "platform/audio/clip_synth.hpp"

namespace egg {

bool ClipRef::bind(const std::string& clipName) {
  name = clipName;
  clip = synthClip(name);
  return clip != nullptr;
}

}  // namespace egg
