#include "platform/store/storage_cause.hpp"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace egg {

std::string storageCause(const std::string& file, int sqliteCode, int sysErrno, const std::string& detail) {
  std::string folder = std::filesystem::path(file).parent_path().string();
  if (folder.empty()) folder = ".";
  struct statvfs fsInfo {};
  const bool probed = ::statvfs(folder.c_str(), &fsInfo) == 0;
  if (!probed && (errno == ENOENT || errno == ENOTDIR)) return "the data folder does not exist";
  if (sysErrno == EROFS || (probed && (fsInfo.f_flag & ST_RDONLY))) return "the data folder is read-only";

  const int primary = sqliteCode & 0xff;
  if (sysErrno == ENOSPC || sysErrno == EDQUOT || primary == SQLITE_FULL) return "the disk is full";
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "another program has it locked";
  if (sysErrno == EACCES || sysErrno == EPERM || primary == SQLITE_PERM || primary == SQLITE_AUTH) {
    return "no permission to write there";
  }
  // The reported errno may belong to a fallback; the folder's own state still tells.
  if (probed && fsInfo.f_bavail == 0) return "the disk is full";
  if (::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) return "no permission to write there";
  return detail.empty() ? "an unknown storage error" : detail;
}

}  // namespace egg
