#pragma once
#include <string>

namespace egg {

// A SQLite database on disk is its main file plus the files SQLite binds to it by name:
// the -wal log, its -shm index and a rollback -journal. They always travel together: a log
// left beside a new file would be replayed into it.
inline constexpr const char* kDatabaseCompanions[] = {"-wal", "-shm", "-journal"};

bool pathPresent(const std::string& path);
bool companionsPresent(const std::string& dbPath);
// Size of the main file; -1 when it cannot be read (or is absent).
long long fileSize(const std::string& path);
// True when the -wal beside dbPath holds more than its header: frames that reading would replay.
bool logHasFrames(const std::string& dbPath);

// Renames dbPath and its companions to "<dbPath>.corrupt-<unix time>[-n]" plus the same suffixes.
// On failure `error` names the file and `errnoValue` holds the system's reason.
bool moveAside(const std::string& dbPath, std::string& movedTo, std::string& error, int& errnoValue);
// Removes dbPath and its companions, whichever exist.
void removeDatabaseFiles(const std::string& dbPath);

}  // namespace egg
