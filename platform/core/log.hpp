#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

// Plain text lines to standard error and, once a data folder is known, to a log file.
// The lines are also kept so the headless report can show what the game wrote. In the file each
// line carries the local time it was written; the file is rotated to one older copy (".1") when
// it grows past a size, so a long-lived install keeps at most two files of that size.
class Log {
public:
  static constexpr uint64_t kDefaultMaxFileBytes = 1u << 20;

  static Log& instance();

  void line(std::string_view text);
  // Opens (appends to) the log file; lines written before this are copied in first. Only a
  // regular file (or none yet) is opened: a FIFO or a device there is refused, never waited on.
  // False, with `why` saying why not, when it cannot be opened.
  bool openFile(const std::string& path, std::string* why = nullptr);
  void closeFile();
  void setEcho(bool toStderr) { echo_ = toStderr; }
  void setMaxFileBytes(uint64_t bytes) { maxFileBytes_ = bytes; }

  const std::vector<std::string>& lines() const { return lines_; }
  void clearKept() {
    lines_.clear();
    stamps_.clear();
  }

private:
  void writeToFile(const std::string& stamp, std::string_view text);
  void rotate();
  std::vector<std::string> lines_;
  std::vector<std::string> stamps_;  // when each kept line was written, for the file
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t fileBytes_ = 0;
  uint64_t maxFileBytes_ = kDefaultMaxFileBytes;
  bool echo_ = true;
};

inline void logLine(std::string_view text) { Log::instance().line(text); }

}  // namespace egg
