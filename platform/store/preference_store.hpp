#pragma once
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace egg {

// Key-value preferences kept in one SQLite file (WAL journal). Every set is its own committed
// statement, so a value handed to the store survives the process being killed right after.
// A store is used from one thread only.
class PreferenceStore {
public:
  // Never fails: an unreadable or damaged file is moved aside (with its -wal and -shm files) and
  // a fresh database is started; if no file can be used at all, the store lives in memory for
  // this run. Each of these is reported on the log.
  static std::unique_ptr<PreferenceStore> open(const std::string& dbPath);
  // An empty store that lives in memory for as long as it does; path() is empty.
  static std::unique_ptr<PreferenceStore> openInMemory();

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

  // The path asked for in open(), even when the store had to fall back to memory.
  const std::string& path() const { return path_; }
  // True when nothing written will outlive this run.
  bool inMemory() const { return inMemory_; }

private:
  // Stored beside each value; a float row with a NULL value is NaN (SQLite keeps no NaN).
  enum class Kind : int { Int = 0, Float = 1 };
  struct Found {
    bool present = false;
    Kind kind = Kind::Int;
    long long i = 0;
    double f = 0.0;
  };

  explicit PreferenceStore(std::string path) : path_(std::move(path)) {}
  // Opens, checks and prepares db at `file`; on failure leaves nothing open and fills `reason`.
  // `damaged` tells a file whose content is bad from one that is locked or cannot be reached.
  bool attach(const std::string& file, std::string& reason, bool& damaged);
  // Falls back to a database in memory; `why` is for the log, empty when memory was asked for.
  void attachMemory(const std::string& why);
  void detach(bool keepWal);
  Found lookup(std::string_view key) const;
  void upsert(std::string_view key, Kind kind, long long i, double f);
  void reportFailure(bool write, const char* what, std::string_view key) const;

  std::string path_;
  bool inMemory_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* exists_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  // A failing disk would otherwise log on every frame's write: one line per failing streak.
  mutable bool readFailing_ = false;
  mutable bool writeFailing_ = false;
};

}  // namespace egg
