/*
 * Loads libcurl with dlopen and hands out a table of its functions. The outcome, good or bad, sits
 * in one static record guarded by loadMutex, so a failed load is not tried again. Both
 * curlLibrary() and loadCurlBeforeThreads() can trigger the load, but only the former runs
 * curl_global_init. The GnuTLS variable matters only during the load itself, so
 * loadCurlBeforeThreads() has to come first to have that effect.
 */
#include "platform/net/curl_library.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace egg {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";
constexpr const char* kSkipGnutlsStart = "GNUTLS_NO_IMPLICIT_INIT";

struct Loaded {
  void* handle = nullptr;
  CurlLibrary library{};
  std::string error;
  bool started = false;  // curl_global_init run
};

std::mutex loadMutex;
bool loadTried = false;
bool startSkipped = false;

// The first missing name is the one the error gives.
template <typename F>
void symbol(void* handle, const char* name, F& out, std::string& error) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  if (!out && error.empty()) error = std::string(kLibraryName) + " has no " + name;
}

// Caller holds loadMutex.
Loaded& loadedLocked() {
  // The lambda runs on the first call alone; later calls return the same record, error included.
  static Loaded l = [] {
    loadTried = true;
    Loaded r;
    // RTLD_NOW resolves undefined functions at once, so a broken dependency fails here with a
    // message and not in the middle of a request.
    r.handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!r.handle) {
      // dlerror() may return null, which must not reach std::string.
      const char* why = dlerror();
      r.error = std::string("cannot load ") + kLibraryName + (why ? std::string(": ") + why : std::string());
      return r;
    }
    CurlLibrary& c = r.library;
    std::string& e = r.error;
    symbol(r.handle, "curl_global_init", c.globalInit, e);
    symbol(r.handle, "curl_easy_init", c.easyInit, e);
    symbol(r.handle, "curl_easy_setopt", c.easySetopt, e);
    symbol(r.handle, "curl_easy_getinfo", c.easyGetinfo, e);
    symbol(r.handle, "curl_easy_strerror", c.easyStrerror, e);
    symbol(r.handle, "curl_easy_cleanup", c.easyCleanup, e);
    symbol(r.handle, "curl_multi_init", c.multiInit, e);
    symbol(r.handle, "curl_multi_add_handle", c.multiAddHandle, e);
    symbol(r.handle, "curl_multi_remove_handle", c.multiRemoveHandle, e);
    symbol(r.handle, "curl_multi_perform", c.multiPerform, e);
    symbol(r.handle, "curl_multi_info_read", c.multiInfoRead, e);
    symbol(r.handle, "curl_multi_poll", c.multiPoll, e);
    symbol(r.handle, "curl_multi_wakeup", c.multiWakeup, e);
    symbol(r.handle, "curl_multi_strerror", c.multiStrerror, e);
    symbol(r.handle, "curl_multi_cleanup", c.multiCleanup, e);
    symbol(r.handle, "curl_global_cleanup", c.globalCleanup, e);
    return r;
  }();
  return l;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* error) {
  std::lock_guard lock(loadMutex);
  Loaded& l = loadedLocked();
  // Started at the first use rather than at the load, which is on the way to the first frame.
  if (l.error.empty() && !l.started) {
    if (l.library.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) l.error = "libcurl did not start";
    // Set even when the start failed: the error stays in the record, and each later call returns
    // null without starting again.
    l.started = true;
  }
  if (!l.error.empty()) {
    if (error) *error = l.error;
    return nullptr;
  }
  // Points into the static record, so it stays valid after the lock is released.
  return &l.library;
}

bool loadCurlBeforeThreads(std::string* error) {
  // True only when this call itself put the variable there, so the unsetenv below cannot remove a
  // value the user gave.
  const bool setHere = std::getenv(kSkipGnutlsStart) == nullptr && setenv(kSkipGnutlsStart, "1", 0) == 0;
  std::string why;
  {
    std::lock_guard lock(loadMutex);
    // The library loads (and GnuTLS with it) here or at the first use, whichever comes first.
    const bool first = !loadTried;
    // `first` is read beforehand because loadedLocked() sets loadTried. If curlLibrary() had
    // already loaded the library, the variable came too late and nothing was skipped.
    startSkipped = setHere && first && loadedLocked().handle != nullptr;
    why = loadedLocked().error;
  }
  if (setHere) unsetenv(kSkipGnutlsStart);
  if (!why.empty() && error) *error = why;
  return why.empty();
}

bool gnutlsStartSkipped() {
  std::lock_guard lock(loadMutex);
  return startSkipped;
}

}  // namespace egg
