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
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0 && why) *why = std::strerror(errno);
  return fd_ >= 0;
}

void CommitLog::close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CommitLog::note(std::string_view event, const std::string& file, nlohmann::json fields) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  fields["event"] = event;
  fields["file"] = file;
  // One write per line: nothing sits in a buffer of ours when the process dies.
  const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace egg
