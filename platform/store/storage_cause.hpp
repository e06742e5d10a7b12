#pragma once
#include <string>

namespace egg {

// Names, in words a player can read, what keeps `file` from being written or read: its folder
// is read-only, the disk is full, there is no permission, another program holds it locked...
// `sqliteCode` is SQLite's extended result code (0 outside SQLite), `sysErrno` the system
// error behind the failure (0 when unknown), `detail` the text used when nothing else fits.
// The folder itself is asked too: after a failed write SQLite's last errno is often that of a
// later fallback (a read-only folder shows up as "No such file or directory").
std::string storageCause(const std::string& file, int sqliteCode, int sysErrno, const std::string& detail);

}  // namespace egg
