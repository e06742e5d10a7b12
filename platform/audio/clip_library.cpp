/*
 * Maps names to clips computed on demand or ahead of time. add() files a recipe in an Entry; get()
 * finds it under the mutex, then calls make() unlocked, as the background work does. The entry's
 * once_flag settles which thread runs the recipe and which wait.
 */
#include "platform/audio/clip_library.hpp"

#include "platform/core/background_work.hpp"

namespace egg {

ClipLibrary& ClipLibrary::instance() {
  static ClipLibrary library;
  return library;
}

bool ClipLibrary::add(std::string name, Recipe recipe) {
  std::lock_guard lock(mutex_);
  if (byName_.count(name)) return false;
  auto entry = std::make_unique<Entry>();
  entry->name = name;
  entry->recipe = std::move(recipe);
  // Taken before the move below empties entry; byName_ owns it, order_ only points to it.
  order_.push_back(entry.get());
  byName_.emplace(std::move(name), std::move(entry));
  return true;
}

// Entries never move or go away, so one is made outside the lock: only callers of that same
// clip wait for it.
ClipPtr ClipLibrary::make(Entry& e) {
  // If the recipe throws, the flag stays unset and the next caller tries again.
  std::call_once(e.once, [&e] { e.clip = std::make_shared<const AudioClip>(e.name, e.recipe()); });
  return e.clip;
}

ClipPtr ClipLibrary::get(std::string_view name) {
  Entry* e = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    e = it->second.get();
  }
  return make(*e);
}

std::vector<std::string> ClipLibrary::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(order_.size());
  for (const Entry* e : order_) out.push_back(e->name);
  return out;
}

std::future<void> ClipLibrary::makeAllInBackground() {
  std::vector<Entry*> all;
  {
    std::lock_guard lock(mutex_);
    all = order_;
  }
  return startBackgroundWork([all = std::move(all)] {
    for (Entry* e : all) make(*e);
  });
}

}  // namespace egg
