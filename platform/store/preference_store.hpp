#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/store/preference_db.hpp"

namespace egg {

// Key-value preferences kept in one SQLite file (WAL journal). Every set is its own committed
// statement, so a value handed to the store survives the process being killed right after.
// A store is used from one thread only.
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

  // Makes a last try to write the changes held in memory.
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

  // Tries now, whatever the back-off, to write what is held in memory. True when nothing
  // is held any more.
  bool flush();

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
  void write(std::string_view key, const PreferenceValue* value);  // null: every key goes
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

  // A failing disk would otherwise log on every frame's read: one line per failing streak.
  mutable bool readFailing_ = false;
};

}  // namespace egg
