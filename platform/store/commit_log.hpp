#pragma once
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace egg {

// A record, for crash tests, of what the stores have written: one JSON line per event, appended
// with a single write() as soon as it happens, so a process killed a moment later has told
// everything it did up to there. Off unless opened (`--commit-log FILE`).
//
// Events, each with "file" (the store's path):
//   {"event":"opened", "values":{KEY:VALUE,...}}   what a preference store holds once opened
//   {"event":"handed", "set":{KEY:VALUE}}          a value handed to the store, not yet on disk
//   {"event":"handed", "clear":true}               every key deleted, not yet on disk
//   {"event":"committed", "clear":B, "set":{...}}  on disk: the keys cleared first (B), then set
//   {"event":"handed"|"committed", "record":HEX}   a record file's payload, before / once on disk
//   {"event":"read", "record":HEX|null, "result":TEXT}  a record file as read back
// A VALUE is {"int":N} or {"float":X} (null for NaN). "committed" is said by the store itself
// once the write has returned from the file system, so a value it names survives a kill.
class CommitLog {
public:
  static CommitLog& instance();

  // Appends to `path`, creating it. False, with `why`, when it cannot be opened.
  bool open(const std::string& path, std::string* why);
  void close();
  bool enabled() const { return fd_.load(std::memory_order_acquire) >= 0; }

  // Adds "event" and "file" to `fields` and writes the line.
  void note(std::string_view event, const std::string& file, nlohmann::json fields);

private:
  std::mutex mutex_;  // one line at a time, whichever thread writes it
  std::atomic<int> fd_{-1};
};

}  // namespace egg
