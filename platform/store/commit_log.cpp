/*
 * Appends JSON lines to a file descriptor shared by the whole process. One mutex covers opening,
 * closing and writing, while the descriptor is atomic so that enabled() can look without the lock;
 * -1 means off.
 */
#include "platform/store/commit_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace egg {

CommitLog& CommitLog::instance() {
  static CommitLog log;
  return log;
}

bool CommitLog::open(const std::string& path, std::string* why) {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0 && why) *why = std::strerror(errno);
  // A failed open stores -1 here, so the log is off, not still on the previous file.
  fd_.store(fd, std::memory_order_release);
  return fd >= 0;
}

void CommitLog::close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_.store(-1, std::memory_order_release);
}

void CommitLog::note(std::string_view event, const std::string& file, nlohmann::json fields) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  fields["event"] = event;
  fields["file"] = file;
  // One write per line: nothing sits in a buffer of ours when the process dies.
  const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
  std::string_view rest = line;
  // write() may take only part of the line, so the rest is sent again from where it stopped.
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_.load(std::memory_order_relaxed), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace egg
