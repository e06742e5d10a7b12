/*
 * Keeps log lines in memory with their local times, echoes them to standard error and appends them
 * to a size-limited file. Lines are stored first, so those logged before openFile can be copied in
 * when it succeeds. Writing may trigger rotate, which can leave file_ null; later lines then still
 * reach memory and the echo.
 */
#include "platform/core/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace egg {

namespace {

std::string localTimeNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(ms));
  return buf;
}

// Non-blocking: a FIFO put there meanwhile would otherwise hold the start until a reader comes.
std::FILE* openRegularForAppend(const std::string& path, std::string* why, uint64_t* size) {
  struct stat info {};
  // Refuses a FIFO or device without opening it. If stat fails, open decides, since it can create
  // a file that does not exist yet.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    *why = "not a regular file";
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  // Checks the opened descriptor again because the path may have changed since stat; this also
  // gives the size that rotation counts from.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *why = "not a regular file";
    return nullptr;
  }
  // Writes to a regular file never block; the flag only served the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) {
    *why = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  *size = static_cast<uint64_t>(info.st_size);
  return f;
}

}  // namespace

Log& Log::instance() {
  static Log log;
  return log;
}

void Log::line(std::string_view text) {
  lines_.emplace_back(text);
  stamps_.push_back(localTimeNow());
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_) {
    writeToFile(stamps_.back(), text);
    std::fflush(file_);
  }
}

void Log::writeToFile(const std::string& stamp, std::string_view text) {
  // Checked before writing, so a file can pass the limit by one line: with a limit of 1000 and 990
  // bytes used, a 40-byte record still goes in and the next one rotates.
  if (fileBytes_ >= maxFileBytes_) rotate();
  if (!file_) return;
  std::fwrite(stamp.data(), 1, stamp.size(), file_);
  std::fputc(' ', file_);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  fileBytes_ += stamp.size() + text.size() + 2;
}

void Log::rotate() {
  std::fclose(file_);
  file_ = nullptr;
  // The older copy is replaced: two files at most, whatever the game writes.
  const std::string older = path_ + ".1";
  struct stat info {};
  // lstat does not follow a symbolic link, so a link at the older name also stops the rotation.
  if (::lstat(older.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return;  // not ours to replace
  if (::rename(path_.c_str(), older.c_str()) != 0) return;
  std::string why;
  file_ = openRegularForAppend(path_, &why, &fileBytes_);
}

bool Log::openFile(const std::string& path, std::string* why) {
  closeFile();
  std::string reason;
  uint64_t size = 0;
  std::FILE* f = openRegularForAppend(path, &reason, &size);
  if (!f) {
    if (why) *why = reason;
    return false;
  }
  file_ = f;
  path_ = path;
  fileBytes_ = size;
  // Uses the stamps from when the lines were logged. A rotation inside this loop can close the
  // file, hence the check before the flush.
  for (size_t i = 0; i < lines_.size(); ++i) writeToFile(stamps_[i], lines_[i]);
  if (file_) std::fflush(file_);
  return true;
}

void Log::closeFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace egg
