#include "platform/core/log.hpp"

namespace egg {

Log& Log::instance() {
  static Log log;
  return log;
}

void Log::line(std::string_view text) {
  lines_.emplace_back(text);
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
}

bool Log::openFile(const std::string& path) {
  closeFile();
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) return false;
  for (const auto& l : lines_) {
    std::fwrite(l.data(), 1, l.size(), file_);
    std::fputc('\n', file_);
  }
  std::fflush(file_);
  return true;
}

void Log::closeFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace egg
