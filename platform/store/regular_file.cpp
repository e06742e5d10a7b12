#include "platform/store/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace egg {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

RegularFileRead readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string* why) {
  auto result = [&](RegularFileRead r, const std::string& reason) {
    if (why) *why = reason;
    return r;
  };
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    const int err = errno;
    return result(err == ENOENT ? RegularFileRead::Missing : RegularFileRead::Unreadable, std::strerror(err));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return result(RegularFileRead::Unreadable, std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    return result(RegularFileRead::NotRegular, std::string("not a regular file: ") + kindOf(info.st_mode));
  auto tooLarge = [&](unsigned long long size) {
    return result(RegularFileRead::TooLarge,
                  std::to_string(size) + " bytes, larger than the " + std::to_string(maxBytes) + "-byte limit");
  };
  if (static_cast<unsigned long long>(info.st_size) > maxBytes)
    return tooLarge(static_cast<unsigned long long>(info.st_size));
  // The file may grow while it is read: read one byte past the limit at most, to tell.
  std::string read(static_cast<size_t>(info.st_size) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == read.size()) {
      if (read.size() > maxBytes) return tooLarge(read.size());
      read.resize(std::min(read.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(file.fd, read.data() + have, read.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return result(RegularFileRead::Unreadable, std::strerror(errno));
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  read.resize(have);
  bytes = std::move(read);
  if (why) why->clear();
  return RegularFileRead::Ok;
}

}  // namespace egg
