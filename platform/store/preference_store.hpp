#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/store/preference_db.hpp"

namespace egg {

// Key-value preferences kept in one SQLite file (WAL journal). A set is seen by every later read
// at once, but reaches the file with everything else changed since the last commit: one
// transaction at most every kCommitInterval, so a value rewritten in every frame costs a handful
// of commits a second, not one a frame. The owner calls commitIfDue() once a frame and flush()
// on pause, on going to the background and at quit; a value set kCommitInterval plus a frame
// before the process is killed is on disk. A store is used from one thread only.
//
// Nothing is dropped on the way. A file that is not this game's, or damaged, is moved aside
// (with its -wal and -shm files) and a fresh one started with whatever of it was still ours.
// When the file cannot be written (a read-only folder, a full disk, no permission, a lock),
// the store reads what it holds, keeps every change in memory and writes them once it can:
// on a later write after a back-off, on flush(), and when the store closes. Until then those
// changes live in memory only.
class PreferenceStore {
public:
  // Never fails; each of the cases above is reported on the log.
  static std::unique_ptr<PreferenceStore> open(const std::string& dbPath);
  // An empty store that lives in memory for as long as it does; path() is empty.
  static std::unique_ptr<PreferenceStore> openInMemory();

  static constexpr std::chrono::milliseconds kCommitInterval{100};

  // Commits what is still pending and makes a last try to write the changes held in memory.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A float key read as an int is truncated toward zero and clamped to the int range
  // (NaN gives the default); an int key read as a float is converted.
  int getInt(std::string_view key, int def = 0) const;
  void setInt(std::string_view key, int v);
  float getFloat(std::string_view key, float def = 0.f) const;
  void setFloat(std::string_view key, float v);
  bool hasKey(std::string_view key) const;
  void deleteAll();

  // Commits every pending change now and tries, whatever the back-off, to write what is held in
  // memory. True when every change handed to the store is on disk.
  bool flush();
  // Commits the pending changes once kCommitInterval has passed since the last commit.
  void commitIfDue();

  // Every set and deleteAll is counted as it is handed over; a commit makes every change
  // counted so far durable. A writer that must know its value is on disk compares the two, or
  // listens: the listener gets the new committed count right after each commit that wrote
  // something (never from inside a read).
  uint64_t changesHanded() const { return handed_; }
  uint64_t changesCommitted() const { return committed_; }
  uint64_t commitCount() const { return commits_; }
  void onCommit(std::function<void(uint64_t committed)> listener) { onCommit_ = std::move(listener); }
  // Tests step time by hand; the default is the steady clock.
  void useClock(std::function<std::chrono::steady_clock::time_point()> now) { now_ = std::move(now); }

  // The path asked for in open(), even when the store has to hold its values in memory.
  const std::string& path() const { return path_; }
  // True while values are held in memory because the file cannot be used.
  bool inMemory() const { return !db_; }
  // For the player, why progress is not being saved, and whether it will be; empty while the
  // file is written as usual.
  const std::string& storageNotice() const { return notice_; }

private:
  using Clock = std::chrono::steady_clock;

  explicit PreferenceStore(std::string path) : path_(std::move(path)) {}
  // Makes db_ a checked, writable connection to path_: moves aside what is not ours and
  // builds a fresh file where there is none. `replaced` tells that the file now in place is
  // not the one that was there; `carried` gets the values of a file that was set aside.
  bool connect(bool& replaced, PreferenceRows& carried, DbFailure& failure);
  bool setAside(const PreferenceDb::Check& check, bool throughLog, PreferenceRows& carried, DbFailure& failure);
  // Reads the file without writing anything, for a store that cannot write it. False when
  // it could not be read at all.
  bool readWithoutWriting(PreferenceRows& rows, std::string& problem, DbFailure& failure) const;
  void holdFromStart(const DbFailure& failure, const PreferenceRows& carried);
  // `what` names the write that failed, for the log.
  void holdAfterFailure(const DbFailure& failure, const std::string& what);
  void noteCause(const DbFailure& failure);
  bool writeHeld();
  // A change waiting for the next commit, or a value known to be on disk. Kept after the commit
  // so that a key rewritten every frame is found in place and nothing is allocated.
  struct Staged {
    PreferenceValue value;
    bool present = true;
    bool dirty = true;
  };

  Clock::time_point now() const { return now_ ? now_() : Clock::now(); }
  void stage(std::string_view key, const PreferenceValue& value);
  bool hasPending() const { return pendingClear_ || dirtyCount_ > 0; }
  void commit();
  bool writeStaged(DbFailure& failure);
  std::string describePending() const;
  // The pending changes join those held in memory.
  void foldIntoHeld();
  void markCommitted();
  std::optional<PreferenceValue> lookup(std::string_view key) const;
  void reportReadFailure(const DbFailure& failure, std::string_view key) const;
  // Tells the commit log (when it is on) every value the store holds as it opens.
  void noteOpened() const;

  std::string path_;
  std::unique_ptr<PreferenceDb> db_;  // null while values are held in memory

  // While db_ is null: every value as this session sees it, which keys changed since the file
  // was last written, and whether every key was deleted in between.
  std::map<std::string, PreferenceValue, std::less<>> held_;
  std::set<std::string, std::less<>> changed_;
  bool clearedAll_ = false;
  // False when the file could not even be read: this session's few values must not replace
  // everything it holds.
  bool writeBack_ = true;
  Clock::duration backoff_{};
  Clock::time_point nextTry_{};
  std::string cause_;
  std::string notice_;

  std::map<std::string, Staged, std::less<>> staged_;
  size_t dirtyCount_ = 0;
  bool pendingClear_ = false;  // every key goes first at the next commit
  Clock::time_point lastCommit_{};
  std::function<Clock::time_point()> now_;
  uint64_t handed_ = 0;
  uint64_t committed_ = 0;
  uint64_t commits_ = 0;
  std::function<void(uint64_t)> onCommit_;

  // A failing disk would otherwise log on every frame's read: one line per failing streak.
  mutable bool readFailing_ = false;
};

}  // namespace egg
