#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace egg {

// The game's own placeholder sounds, synthesised on first use and cached for the process.
// Same name, same samples, every run. Returns null for a name not in the library.
// Safe to call from any thread.
ClipPtr synthClip(std::string_view name);

// Every name synthClip() knows, in library order.
std::vector<std::string> synthClipNames();

}  // namespace egg
