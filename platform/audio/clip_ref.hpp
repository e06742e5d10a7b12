#pragma once
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/reflect.hpp"

namespace egg {

// A sound clip named in scene data; the loader binds the name to the clip library's clip.
class ClipRef final : public NamedAssetRef {
public:
  ClipPtr clip;

  bool bind(const std::string& name) override;
  const std::string& name() const override { return name_; }
  bool bound() const override { return clip != nullptr; }
  const char* kindLabel() const override { return "sound clip"; }
  explicit operator bool() const { return bound(); }

private:
  std::string name_;
};

}  // namespace egg
