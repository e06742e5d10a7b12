#pragma once
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace egg {

// Clips by name, each made by its recipe on first use and kept for the process, so a name gives
// the same samples every run and every caller the same clip. Safe to use from any thread.
class ClipLibrary {
public:
  // Returns the clip's mono samples at AudioClip::kSampleRate; the same samples on every call.
  using Recipe = std::function<std::vector<float>()>;

  // The process's library, the one scene data names its clips from.
  static ClipLibrary& instance();

  ClipLibrary() = default;
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  // Registering a name again keeps the first recipe (and its clip, if made): registration runs
  // from several entry points. False when the name was already there.
  bool add(std::string name, Recipe recipe);

  // Null for a name never registered; names are exact.
  ClipPtr get(std::string_view name);

  // Every registered name, in registration order.
  std::vector<std::string> names() const;

  // Makes every clip registered so far on a worker thread, so that a scene loaded later finds its
  // clips made; a get() meanwhile waits only when the worker is making that very clip. The future
  // is ready once all are made; its destructor waits for that, and the library must outlive it.
  std::future<void> makeAllInBackground();

private:
  struct Entry {
    std::string name;
    Recipe recipe;
    std::once_flag once;
    ClipPtr clip;
  };
  static ClipPtr make(Entry& e);

  mutable std::mutex mutex_;  // guards the two containers, not the making
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> byName_;
  std::vector<Entry*> order_;
};

}  // namespace egg
