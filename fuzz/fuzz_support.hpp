#pragma once
// Shared by the fuzz targets: a quiet log whose lines are checked, and a scratch folder for the
// readers that take a path.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/log.hpp"
#include "platform/core/printable.hpp"

namespace egg::fuzz {

// A message for the player or the log shows the input only as printable() would: no raw control
// characters and nothing that is not UTF-8, which a terminal could take for a command.
inline void checkMessage(std::string_view text) {
  if (printable(text) == text) return;
  std::fprintf(stderr, "unescaped input in message: %s\n", printable(text).c_str());
  std::abort();
}

// Lines are kept for the headless report; a fuzzer would keep millions of them.
inline void checkAndClearLog() {
  for (const std::string& line : Log::instance().lines()) checkMessage(line);
  Log::instance().clearKept();
}

inline void quietLog() { Log::instance().setEcho(false); }

// One folder per process (parallel jobs share the temporary folder), emptied between inputs.
class ScratchFolder {
public:
  ScratchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "eggspire-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void empty() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(entry, ec);
  }
  // Writes `bytes` to a file in the folder and returns its path.
  std::string write(const std::string& name, std::string_view bytes) const {
    const std::string p = file(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
    return p;
  }

private:
  std::string path_;
};

// A folder that lives as long as the process; libFuzzer leaves through exit(), which runs it.
inline const ScratchFolder& scratch() {
  static ScratchFolder folder;
  return folder;
}

}  // namespace egg::fuzz
