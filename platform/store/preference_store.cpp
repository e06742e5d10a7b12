#include "platform/store/preference_store.hpp"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/log.hpp"

namespace egg {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 100;

// Files SQLite may bind to a database by name; a hot log left beside a new file would be
// replayed into it, so they always travel with the main file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string dbError(sqlite3* db) {
  if (!db) return "out of memory";
  std::string msg = sqlite3_errmsg(db);
  const int primary = sqlite3_errcode(db) & 0xff;
  const int sys = sqlite3_system_errno(db);
  if (sys != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL)) {
    msg += " (";
    msg += std::strerror(sys);
    msg += ")";
  }
  return msg;
}

bool pathPresent(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Runs a statement that returns at most one text row (pragmas); empty when it returns none.
bool singleText(sqlite3* db, const char* sql, std::string& out, std::string& reason) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    reason = dbError(db);
    return false;
  }
  out.clear();
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
    rc = SQLITE_DONE;
  }
  if (rc != SQLITE_DONE) reason = dbError(db);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// True when the last failure points at the file's content. A busy file, a full disk or a folder
// that cannot be reached says nothing about it: such a file stays where it is for the next launch.
bool isContentError(sqlite3* db) {
  switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_NOMEM: case SQLITE_READONLY: case SQLITE_INTERRUPT:
    case SQLITE_IOERR: case SQLITE_FULL: case SQLITE_CANTOPEN: case SQLITE_PROTOCOL: case SQLITE_PERM:
    case SQLITE_AUTH: case SQLITE_NOLFS:
      return false;
    default:
      return true;
  }
}

bool quickCheck(sqlite3* db, std::string& reason, bool& damaged) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
    reason = dbError(db);
    damaged = isContentError(db);
    return false;
  }
  std::string first;
  int rows = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (rows++ == 0) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      first = t ? reinterpret_cast<const char*>(t) : "";
    }
  }
  bool ok = rc == SQLITE_DONE && rows == 1 && first == "ok";
  if (rc != SQLITE_DONE) {
    reason = "integrity check failed: " + dbError(db);
    damaged = isContentError(db);
  } else if (!ok) {
    damaged = true;
    reason = "integrity check failed: " + first;
    if (rows > 1) reason += " (and " + std::to_string(rows - 1) + " more problems)";
  }
  sqlite3_finalize(st);
  return ok;
}

// Renames path and its companions to "<path>.corrupt-<unix time>[-n]" plus the same suffixes.
bool moveAside(const std::string& path, std::string& movedTo, std::string& error) {
  const std::string stamp = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string base = stamp;
  for (int n = 2;; ++n) {
    bool taken = pathPresent(base);
    for (const char* c : kCompanions) taken = taken || pathPresent(base + c);
    if (!taken) break;
    base = stamp + "-" + std::to_string(n);
  }
  std::error_code ec;
  if (pathPresent(path)) {
    fs::rename(path, base, ec);
    if (ec) {
      error = "could not rename " + path + " to " + base + ": " + ec.message();
      return false;
    }
  }
  for (const char* c : kCompanions) {
    const std::string from = path + c;
    if (!pathPresent(from)) continue;
    fs::rename(from, base + c, ec);
    if (ec) {
      error = "could not rename " + from + " to " + base + c + ": " + ec.message();
      return false;
    }
  }
  movedTo = base;
  return true;
}

// Binding a null pointer would store SQL NULL; an empty key is still a key.
void bindKey(sqlite3_stmt* st, std::string_view key) {
  sqlite3_bind_text(st, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
}

struct ResetOnExit {
  sqlite3_stmt* st;
  ~ResetOnExit() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::string& dbPath) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(dbPath));
  std::string reason;

  bool usable = !dbPath.empty();
  if (!usable) reason = "no path given";
  bool orphan = false;
  for (const char* c : kCompanions) orphan = orphan || pathPresent(dbPath + c);
  if (usable && orphan && !pathPresent(dbPath)) {
    std::string movedTo, error;
    if (moveAside(dbPath, movedTo, error)) {
      logLine("Preference store " + dbPath + ": its database file is missing but its log files remain; moved them to " +
              movedTo + "-* and started a fresh database");
    } else {
      usable = false;
      reason = "log files remain without their database and could not be moved: " + error;
    }
  }

  bool damaged = false;
  if (usable && store->attach(dbPath, reason, damaged)) return store;
  if (usable && damaged && pathPresent(dbPath)) {
    std::string movedTo, error;
    if (moveAside(dbPath, movedTo, error)) {
      logLine("Preference store " + dbPath + " could not be used (" + reason + "); moved it to " + movedTo +
              " and started a fresh database");
      if (store->attach(dbPath, reason, damaged)) return store;
    } else {
      reason += "; " + error;
    }
  }

  store->attachMemory("Preference store " + dbPath + " cannot be opened (" + reason +
                      "); preferences are kept in memory and will be lost when the game quits");
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::openInMemory() {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(std::string()));
  store->attachMemory("");
  return store;
}

void PreferenceStore::attachMemory(const std::string& why) {
  if (!why.empty()) logLine(why);
  inMemory_ = true;
  std::string reason;
  bool damaged = false;
  if (!attach(":memory:", reason, damaged))
    logLine("Preference store: even an in-memory database failed (" + reason + "); nothing will be kept");
}

PreferenceStore::~PreferenceStore() { detach(false); }

bool PreferenceStore::attach(const std::string& file, std::string& reason, bool& damaged) {
  damaged = false;
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    reason = dbError(db_);
    damaged = db_ && isContentError(db_);
    detach(true);
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // The table is checked before the journal mode changes: switching to WAL would reset the
  // log files of a database that is about to be moved aside.
  bool ok = quickCheck(db_, reason, damaged);
  if (ok && sqlite3_exec(db_,
                         "CREATE TABLE IF NOT EXISTS preferences ("
                         " key TEXT PRIMARY KEY NOT NULL,"
                         " type INTEGER NOT NULL," /* Kind */
                         " value)",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
    reason = dbError(db_);
    damaged = isContentError(db_);
    ok = false;
  }

  const struct {
    sqlite3_stmt** st;
    const char* sql;
  } statements[] = {
      {&select_, "SELECT type, value FROM preferences WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3)"
       " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&exists_, "SELECT 1 FROM preferences WHERE key = ?1"},
      {&clear_, "DELETE FROM preferences"},
  };
  for (const auto& s : statements) {
    if (!ok) break;
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK) {
      reason = "unexpected table layout: " + dbError(db_);
      damaged = isContentError(db_);
      ok = false;
    }
  }

  std::string mode;
  ok = ok && singleText(db_, "PRAGMA journal_mode=WAL", mode, reason);
  if (ok && mode != "wal" && mode != "memory") {
    reason = "could not switch to the WAL journal (still " + mode + ")";
    ok = false;
  }
  ok = ok && singleText(db_, "PRAGMA synchronous=NORMAL", mode, reason);
  if (!ok) detach(true);
  return ok;
}

void PreferenceStore::detach(bool keepWal) {
  for (sqlite3_stmt** st : {&select_, &upsert_, &exists_, &clear_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) {
    // A database being given up on keeps its log as it is, so the moved-aside copy stays whole.
    if (keepWal) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void PreferenceStore::reportFailure(bool write, const char* what, std::string_view key) const {
  bool& failing = write ? writeFailing_ : readFailing_;
  if (failing) return;
  failing = true;
  logLine("Preference store " + path_ + ": could not " + what + " \"" + std::string(key) + "\": " + dbError(db_) +
          "; further errors are not logged until the store works again");
}

PreferenceStore::Found PreferenceStore::lookup(std::string_view key) const {
  Found found;
  if (!select_) return found;
  ResetOnExit reset{select_};
  bindKey(select_, key);
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_DONE) {
    readFailing_ = false;
    return found;
  }
  if (rc != SQLITE_ROW) {
    reportFailure(false, "read", key);
    return found;
  }
  readFailing_ = false;
  const int kind = sqlite3_column_int(select_, 0);
  const int valueType = sqlite3_column_type(select_, 1);
  if (kind == static_cast<int>(Kind::Int) && valueType == SQLITE_INTEGER) {
    found.present = true;
    found.kind = Kind::Int;
    found.i = sqlite3_column_int64(select_, 1);
  } else if (kind == static_cast<int>(Kind::Float) && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
    found.present = true;
    found.kind = Kind::Float;
    found.f = sqlite3_column_double(select_, 1);
  } else if (kind == static_cast<int>(Kind::Float) && valueType == SQLITE_NULL) {
    found.present = true;
    found.kind = Kind::Float;
    found.f = std::numeric_limits<double>::quiet_NaN();
  }
  // Any other row was not written by this store; it reads as absent.
  return found;
}

void PreferenceStore::upsert(std::string_view key, Kind kind, long long i, double f) {
  if (!upsert_) return;
  ResetOnExit reset{upsert_};
  bindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
  if (kind == Kind::Int) {
    sqlite3_bind_int64(upsert_, 3, i);
  } else if (std::isnan(f)) {
    sqlite3_bind_null(upsert_, 3);
  } else {
    sqlite3_bind_double(upsert_, 3, f);
  }
  if (sqlite3_step(upsert_) != SQLITE_DONE) {
    reportFailure(true, "write", key);
  } else {
    writeFailing_ = false;
  }
}

int PreferenceStore::getInt(std::string_view key, int def) const {
  const Found v = lookup(key);
  if (!v.present) return def;
  if (v.kind == Kind::Int) return clampToInt(v.i);
  if (std::isnan(v.f)) return def;
  if (v.f >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v.f <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v.f);
}

void PreferenceStore::setInt(std::string_view key, int v) { upsert(key, Kind::Int, v, 0.0); }

float PreferenceStore::getFloat(std::string_view key, float def) const {
  const Found v = lookup(key);
  if (!v.present) return def;
  return v.kind == Kind::Int ? static_cast<float>(v.i) : static_cast<float>(v.f);
}

void PreferenceStore::setFloat(std::string_view key, float v) { upsert(key, Kind::Float, 0, v); }

bool PreferenceStore::hasKey(std::string_view key) const {
  if (!exists_) return false;
  ResetOnExit reset{exists_};
  bindKey(exists_, key);
  const int rc = sqlite3_step(exists_);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    readFailing_ = false;
    return rc == SQLITE_ROW;
  }
  reportFailure(false, "look up", key);
  return false;
}

void PreferenceStore::deleteAll() {
  if (!clear_) return;
  ResetOnExit reset{clear_};
  if (sqlite3_step(clear_) != SQLITE_DONE) {
    reportFailure(true, "delete", "every key");
  } else {
    writeFailing_ = false;
  }
}

}  // namespace egg
