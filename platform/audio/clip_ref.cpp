/*
 * Binds a name to a library clip, keeping the name even on failure.
 */
#include "platform/audio/clip_ref.hpp"

#include "platform/audio/clip_library.hpp"

namespace egg {

bool ClipRef::bind(const std::string& name) {
  name_ = name;
  clip = ClipLibrary::instance().get(name_);
  return clip != nullptr;
}

}  // namespace egg
