#include "platform/core/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool Log::openFile(const std::string& path, std::string* why) {
  closeFile();
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return fail("not a regular file");
  // Non-blocking: a FIFO put there meanwhile would otherwise hold the start until a reader comes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // Writes to a regular file never block; the flag only served the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "a");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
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
