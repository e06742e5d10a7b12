#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

// Plain text lines to standard error and, once a data folder is known, to a log file.
// The lines are also kept so the headless report can show what the game wrote.
class Log {
public:
  static Log& instance();

  void line(std::string_view text);
  // Opens (appends to) the log file; lines written before this are copied in first. Only a
  // regular file (or none yet) is opened: a FIFO or a device there is refused, never waited on.
  // False, with `why` saying why not, when it cannot be opened.
  bool openFile(const std::string& path, std::string* why = nullptr);
  void closeFile();
  void setEcho(bool toStderr) { echo_ = toStderr; }

  const std::vector<std::string>& lines() const { return lines_; }
  void clearKept() { lines_.clear(); }

private:
  std::vector<std::string> lines_;
  std::FILE* file_ = nullptr;
  bool echo_ = true;
};

inline void logLine(std::string_view text) { Log::instance().line(text); }

}  // namespace egg
