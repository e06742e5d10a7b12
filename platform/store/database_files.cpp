/*
 * Treats a SQLite main file and its companions as one unit when looking, renaming and deleting.
 */
#include "platform/store/database_files.hpp"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace egg {
namespace {
namespace fs = std::filesystem;

// The fixed header at the start of every -wal file; frames follow it.
constexpr long long kLogHeaderBytes = 32;
}  // namespace

bool pathPresent(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link still counts as present and its
  // name as taken.
  return fs::exists(fs::symlink_status(path, ec));
}

bool companionsPresent(const std::string& dbPath) {
  for (const char* c : kDatabaseCompanions) {
    if (pathPresent(dbPath + c)) return true;
  }
  return false;
}

long long fileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

// A missing log gives -1 and a bare header 32, and neither is more than 32.
bool logHasFrames(const std::string& dbPath) { return fileSize(dbPath + "-wal") > kLogHeaderBytes; }

bool moveAside(const std::string& dbPath, std::string& movedTo, std::string& error, int& errnoValue) {
  const std::string stamp = dbPath + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string base = stamp;
  // If the .corrupt-100 name or a companion of it is taken, -2 is tried, then -3, so an earlier
  // set of files is not overwritten.
  for (int n = 2; pathPresent(base) || companionsPresent(base); ++n) base = stamp + "-" + std::to_string(n);

  auto rename = [&](const std::string& from, const std::string& to) {
    // A file that does not exist counts as done.
    if (!pathPresent(from)) return true;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    error = "could not rename " + from + " to " + to + ": " + ec.message();
    errnoValue = ec.value();
    return false;
  };
  if (!rename(dbPath, base)) return false;
  for (const char* c : kDatabaseCompanions) {
    if (!rename(dbPath + c, base + c)) return false;
  }
  movedTo = base;
  return true;
}

void removeDatabaseFiles(const std::string& dbPath) {
  std::error_code ec;
  fs::remove(dbPath, ec);
  for (const char* c : kDatabaseCompanions) fs::remove(dbPath + c, ec);
}

}  // namespace egg
