#pragma once
#include <future>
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

// Makes every clip of the library on a worker thread, so that a scene loaded later finds its
// clips made; a synthClip() meanwhile waits only when the worker is making that very clip. The
// future is ready once all are made; its destructor waits for that.
std::future<void> synthAllClipsInBackground();

}  // namespace egg
