#pragma once
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/reflect.hpp"

namespace egg {

// A sound clip named in scene data; the loader binds the name and fills in the clip.
struct ClipRef final : NamedAssetRef {
  std::string name;
  ClipPtr clip;
  explicit operator bool() const { return clip != nullptr; }

  bool bind(const std::string& clipName) override;
  bool bound() const override { return clip != nullptr; }
  const std::string& assetName() const override { return name; }
  const char* kindLabel() const override { return "sound clip"; }
};

}  // namespace egg
