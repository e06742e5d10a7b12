#pragma once
#include <future>
#include <type_traits>
#include <utility>

namespace egg {

// Starts work that the caller collects later through the future. On a worker thread where the
// platform has threads; in the browser build, which runs without them (no cross-origin isolation
// needed), the work runs on the main thread when its result is first asked for.
template <class Work>
std::future<std::invoke_result_t<std::decay_t<Work>>> startBackgroundWork(Work&& work) {
#ifdef __EMSCRIPTEN__
  return std::async(std::launch::deferred, std::forward<Work>(work));
#else
  return std::async(std::launch::async, std::forward<Work>(work));
#endif
}

// Whether startBackgroundWork really runs beside the caller.
constexpr bool kBackgroundThreads =
#ifdef __EMSCRIPTEN__
    false;
#else
    true;
#endif

}  // namespace egg
