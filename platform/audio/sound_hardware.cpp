/*
 * Decides which SDL audio driver to request by looking for signs of sound output. On Linux other
 * than Android it checks for a sound server, then for an ALSA card, and answers "dummy" only when
 * both are missing. Otherwise, or with SDL_AUDIODRIVER set, the answer is null.
 */
#include "platform/audio/sound_hardware.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/log.hpp"

namespace egg {

namespace {
#if defined(__linux__) && !defined(__ANDROID__)
bool exists(const std::string& path) {
  // The error_code overload turns a failed lookup into false instead of an exception.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool soundServerReachable() {
  // The variable counts by its presence alone; nothing connects to the server.
  if (std::getenv("PULSE_SERVER")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime) return false;
  const std::string dir = runtime;
  return exists(dir + "/pulse/native") || exists(dir + "/pipewire-0");
}

bool alsaCardPresent() {
  std::ifstream in("/proc/asound/cards");
  if (!in) return exists("/dev/snd");  // no procfs view: trust the device folder
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // A blank list and one saying "no soundcards" both mean no card.
  return text.find_first_not_of(" \t\n") != std::string::npos && text.find("no soundcards") == std::string::npos;
}
#endif
}  // namespace

const char* preferredSdlAudioDriver() {
  if (std::getenv("SDL_AUDIODRIVER")) return nullptr;
#if defined(__linux__) && !defined(__ANDROID__)
  if (!soundServerReachable() && !alsaCardPresent()) {
    logLine("no sound card or sound server; sounds play silently on the dummy driver");
    return "dummy";
  }
#endif
  return nullptr;
}

}  // namespace egg
