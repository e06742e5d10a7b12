/*
 * Wraps one SQLite connection to a file of typed key/value rows. open() only connects; check()
 * judges from stamps, layout and rows whether the file belongs to this game, and prepare() turns
 * on the WAL journal and compiles the statements. Single-key reads and the writing calls run those
 * statements, so on an opened file prepare() must have succeeded first. create() builds a fresh
 * file beside the target and renames it into place. Failures are reported in a DbFailure, whose
 * content flag tells a bad file from bad circumstances.
 */
#include "platform/store/preference_db.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/printable.hpp"
#include "platform/store/database_files.hpp"
#include "platform/store/sqlite_memory.hpp"
#include "platform/store/storage_sync.hpp"

namespace egg {
namespace {

// "EggS": tells this game's files from every other SQLite file.
constexpr int kApplicationId = 0x45676753;
// Raised whenever the table's layout or the meaning of its rows changes.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 100;
// The type column holds PreferenceValue::Kind.
constexpr const char* kCreateTable =
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// True when a failure points at the file's content. A busy file, a full disk or a folder that
// cannot be reached says nothing about it: such a file stays where it is.
bool isContentError(int code) {
  // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // gives 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOLFS: return false;
    default: return true;
  }
}

DbFailure failureOf(sqlite3* db, const std::string& prefix) {
  DbFailure f;
  if (!db) {
    f.code = SQLITE_NOMEM;
    f.message = prefix + "out of memory";
    return f;
  }
  f.code = sqlite3_extended_errcode(db);
  // SQLite's messages may quote names from the file.
  f.message = prefix + printable(sqlite3_errmsg(db));
  switch (f.code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
      f.sysErrno = sqlite3_system_errno(db);
      if (f.sysErrno != 0) f.message += std::string(" (") + std::strerror(f.sysErrno) + ")";
      break;
    default: break;
  }
  f.content = isContentError(f.code);
  return f;
}

// A URI names the file exactly, whatever characters its path holds.
std::string fileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (const unsigned char c : path) {
    // A space becomes %20 and a question mark %3F; left as it is, the latter would end the path
    // and begin the query.
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri + "?" + query;
}

struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

// Readies a prepared statement for its next use on every way out. Clearing the bindings matters
// because keys are bound without a copy and their memory belongs to the caller.
struct ResetOnExit {
  sqlite3_stmt* st;
  ~ResetOnExit() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

// Binding a null pointer would store SQL NULL; an empty key is still a key.
void bindKey(sqlite3_stmt* st, std::string_view key) {
  sqlite3_bind_text(st, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
}

// Reads a row of (key, type, value); false for a row this game would not have written.
bool decodeRow(sqlite3_stmt* st, std::string& key, PreferenceValue& v) {
  if (sqlite3_column_type(st, 0) != SQLITE_TEXT) return false;
  // The key is set before the type and value are judged, so check() can name a row that is refused
  // further on.
  key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
             static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
  const long long kind = sqlite3_column_int64(st, 1);
  const int valueType = sqlite3_column_type(st, 2);
  if (kind == static_cast<int>(PreferenceValue::Kind::Int) && valueType == SQLITE_INTEGER) {
    v = {PreferenceValue::Kind::Int, sqlite3_column_int64(st, 2), 0.0};
    return true;
  }
  if (kind != static_cast<int>(PreferenceValue::Kind::Float)) return false;
  // The value column has no declared type, so a whole number may sit there as an integer; 3 reads
  // as 3.0.
  if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER) {
    v = {PreferenceValue::Kind::Float, 0, sqlite3_column_double(st, 2)};
    return true;
  }
  // NaN has no SQLite form; upsert() writes it as NULL, and this turns it back.
  if (valueType == SQLITE_NULL) {
    v = {PreferenceValue::Kind::Float, 0, std::numeric_limits<double>::quiet_NaN()};
    return true;
  }
  return false;
}

// A column as text; NULL reads as empty.
std::string columnText(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, column)))
           : std::string();
}

// Names and keys read from a file go into log lines escaped.
std::string inQuotes(const std::string& key) { return "\"" + printable(key) + "\""; }

}  // namespace

bool DbFailure::locked() const { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// Connects without creating: none of the modes passes SQLITE_OPEN_CREATE, so a missing file is a
// failure. On an early return the unique_ptr closes the handle, which SQLite may hand out even
// when opening fails.
std::unique_ptr<PreferenceDb> PreferenceDb::open(const std::string& path, Access access, DbFailure& failure) {
  store_detail::useRecycledSqliteMemory();
  std::unique_ptr<PreferenceDb> db(new PreferenceDb);
  std::string name = path;
  int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  const char* vfs = nullptr;
  switch (access) {
    case Access::Write: flags = SQLITE_OPEN_READWRITE; break;
    case Access::Read: name = fileUri(path, "mode=ro"); break;
    case Access::ReadUnlocked:
      name = fileUri(path, "mode=ro");
      vfs = "unix-none";
      break;
    // immutable=1 promises SQLite that the file does not change, so it neither locks it nor looks
    // for changes.
    case Access::ReadFileAlone: name = fileUri(path, "immutable=1"); break;
  }
  if (sqlite3_open_v2(name.c_str(), &db->db_, flags, vfs) != SQLITE_OK) {
    failure = db->failed();
    return nullptr;
  }
  sqlite3_extended_result_codes(db->db_, 1);
  sqlite3_busy_timeout(db->db_, kBusyTimeoutMs);
  if (access == Access::Write && sqlite3_db_readonly(db->db_, "main") == 1) {
    // SQLite quietly opens for reading what it cannot open for writing; ask the system why.
    const int why = ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
    failure = {SQLITE_READONLY, why, "the file cannot be opened for writing", false};
    return nullptr;
  }
  // Without locks nothing else would see our reads; exclusive mode keeps the log's index in
  // memory, so no -shm file has to be made where none can be.
  if (access == Access::ReadUnlocked && !db->exec("PRAGMA locking_mode = EXCLUSIVE", failure)) return nullptr;
  return db;
}

// Builds the database under the path plus .new and renames it when complete, so path keeps what it
// had until the whole new file replaces it.
bool PreferenceDb::create(const std::string& path, const PreferenceRows& rows, DbFailure& failure) {
  const std::string building = path + ".new";
  removeDatabaseFiles(building);
  bool ok = false;
  {
    // This scope ends the connection before the rename: closing it is what folds the log into the
    // main file.
    std::unique_ptr<PreferenceDb> db(new PreferenceDb);
    if (sqlite3_open_v2(building.c_str(), &db->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      failure = db->failed();
    } else {
      sqlite3_extended_result_codes(db->db_, 1);
      const std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
      std::string mode;
      // The order matters: the statements compile only once the table exists, and the switch to
      // WAL follows the committed rows, since it cannot happen inside a transaction.
      ok = db->exec(stamp.c_str(), failure) && db->exec(kCreateTable, failure) && db->prepareStatements(failure) &&
           db->writeAll(false, rows, failure) && db->text("PRAGMA journal_mode = WAL", mode, failure);
    }
  }
  // The close folds the log back into the file; a log still holding frames would not follow
  // the rename.
  if (ok && logHasFrames(building)) {
    failure = {0, 0, "the new database's log could not be folded into it", false};
    ok = false;
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(building, path, ec);
    if (ec) failure = {0, ec.value(), "could not rename " + building + " to " + path + ": " + ec.message(), false};
  }
  removeDatabaseFiles(building);
  return ok && !ec;
}

PreferenceDb::~PreferenceDb() {
  // Statements go first, because sqlite3_close_v2 would keep the connection alive until the last
  // one is finalized.
  for (sqlite3_stmt* st : {select_, upsert_, exists_, clear_, begin_, commit_, rollback_}) sqlite3_finalize(st);
  if (db_) {
    // Normally the last connection to close copies the log into the main file and deletes it; this
    // setting leaves the log as it is.
    if (keepLog_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
  }
}

DbFailure PreferenceDb::failed(const std::string& prefix) const { return failureOf(db_, prefix); }

bool PreferenceDb::exec(const char* sql, DbFailure& failure) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  failure = failed();
  return false;
}

// Runs a query for the first column of its first row and ignores further rows. No row, or NULL,
// gives an empty string and still succeeds.
bool PreferenceDb::text(const char* sql, std::string& out, DbFailure& failure) {
  Statement st;
  out.clear();
  if (sqlite3_prepare_v2(db_, sql, -1, &st.st, nullptr) != SQLITE_OK) {
    failure = failed();
    return false;
  }
  int rc = sqlite3_step(st.st);
  if (rc == SQLITE_ROW) {
    if (const unsigned char* t = sqlite3_column_text(st.st, 0)) out = reinterpret_cast<const char*>(t);
    rc = SQLITE_DONE;
  }
  if (rc != SQLITE_DONE) failure = failed();
  return rc == SQLITE_DONE;
}

// True means the file could be judged, with the verdict in out: ours set, or problem saying why
// not. False means something outside the file's content stood in the way and no verdict was
// reached.
bool PreferenceDb::check(Check& out, DbFailure& failure) {
  out = Check{};
  // A query that fails on the file's bytes ends the check with that as the problem.
  auto stop = [&](const DbFailure& f) {
    if (!f.content) {
      failure = f;
      return false;
    }
    out.problem = f.message;
    return true;
  };
  DbFailure f;
  std::string pages, integrity, appId, version;
  if (!text("PRAGMA page_count", pages, f)) return stop(f);
  if (pages == "0") {
    out.problem = "the file is empty";
    return true;
  }
  if (!integrityCheck(integrity, f)) return stop(f);
  if (!integrity.empty()) {
    out.problem = "integrity check failed: " + integrity;
    return true;
  }
  if (!text("PRAGMA application_id", appId, f) || !text("PRAGMA user_version", version, f)) return stop(f);
  // SQLite starts both stamps at 0. Our id with version 1 passes, our id with version 2 is
  // refused, 0 with 0 goes on as unstamped to be judged by its layout, and 0 with 5 is another
  // program's.
  const bool stamped = appId == std::to_string(kApplicationId);
  if (!stamped && appId != "0") {
    out.problem = "another program's database (application id " + appId + ")";
    return true;
  }
  if (stamped && version != std::to_string(kSchemaVersion)) {
    out.problem = "schema version " + version + ", this game reads " + std::to_string(kSchemaVersion);
    return true;
  }
  if (!stamped && version != "0") {
    out.problem = "another program's database (schema version " + version + ")";
    return true;
  }

  Statement st;
  bool table = false;
  std::string others;
  if (sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_schema ORDER BY name", -1, &st.st, nullptr) != SQLITE_OK) {
    return stop(failed());
  }
  int rc;
  while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
    const std::string type = columnText(st.st, 0);
    const std::string name = columnText(st.st, 1);
    if (type == "table" && name == "preferences") {
      table = true;
    } else if (type != "index" || name != "sqlite_autoindex_preferences_1") {
      // The index SQLite makes itself for the TEXT primary key is passed over; any other table,
      // index, view or trigger is collected by name.
      others += (others.empty() ? "" : ", ") + printable(type + " " + name);
    }
  }
  if (rc != SQLITE_DONE) return stop(failed());
  if (!table) {
    out.problem = "not this game's database: it has no preferences table" + (others.empty() ? "" : ", only " + others);
    return true;
  }

  std::string columns;
  Statement info;
  if (sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info('preferences') ORDER BY cid", -1, &info.st,
                         nullptr) != SQLITE_OK) {
    return stop(failed());
  }
  while ((rc = sqlite3_step(info.st)) == SQLITE_ROW) {
    columns += (columns.empty() ? "" : ", ") + printable(columnText(info.st, 0));
    if (sqlite3_column_int(info.st, 1) != 0) columns += " (key)";
  }
  if (rc != SQLITE_DONE) return stop(failed());
  if (columns != "key (key), type, value") {
    out.problem = "unexpected table layout (columns " + columns + ")";
    return true;
  }
  if (!others.empty()) {
    out.problem = "not this game's database: it also holds " + others;
    return true;
  }

  // Set before the rows are read, so the caller can tell a right table with some bad rows from a
  // foreign file; the good rows stay in out.rows either way.
  out.ourTable = true;
  Statement rows;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM preferences", -1, &rows.st, nullptr) != SQLITE_OK) {
    return stop(failed());
  }
  std::vector<std::string> strays;
  std::string key;
  PreferenceValue v;
  while ((rc = sqlite3_step(rows.st)) == SQLITE_ROW) {
    if (decodeRow(rows.st, key, v)) {
      out.rows.emplace_back(key, v);
    } else {
      // When the key is not text, decodeRow() left the previous row's key in place, so it must not
      // be quoted here.
      strays.push_back(sqlite3_column_type(rows.st, 0) == SQLITE_TEXT ? inQuotes(key) : "a key that is not text");
    }
  }
  if (rc != SQLITE_DONE) return stop(failed());
  if (!strays.empty()) {
    // Sorted so the message does not hang on the order rows come in. Five strays give three names
    // and "and 2 more".
    std::sort(strays.begin(), strays.end());
    out.problem = std::to_string(strays.size()) + (strays.size() == 1 ? " row" : " rows") +
                  " this game did not write (";
    for (size_t n = 0; n < strays.size() && n < 3; ++n) out.problem += (n ? ", " : "") + strays[n];
    if (strays.size() > 3) out.problem += " and " + std::to_string(strays.size() - 3) + " more";
    out.problem += ")";
    return true;
  }
  out.ours = true;
  out.unstamped = !stamped;
  return true;
}

// An empty problems string means the file passed. SQLite answers a sound file with the single row
// ok; otherwise only the first row is kept and the others are counted.
bool PreferenceDb::integrityCheck(std::string& problems, DbFailure& failure) {
  Statement st;
  problems.clear();
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st.st, nullptr) != SQLITE_OK) {
    failure = failed("integrity check failed: ");
    return false;
  }
  int rows = 0;
  int rc;
  while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
    if (rows++ == 0) {
      // One row may list several problems, a line each; the log takes one line.
      std::string text = columnText(st.st, 0);
      for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
      problems = printable(text);
    }
  }
  if (rc != SQLITE_DONE) {
    failure = failed("integrity check failed: ");
    return false;
  }
  if (rows == 1 && problems == "ok") problems.clear();
  if (rows > 1) problems += " (and " + std::to_string(rows - 1) + " more problems)";
  return true;
}

// Writes both stamps in one transaction: an id without its version, or a version without its id,
// would be refused by check().
bool PreferenceDb::stamp(DbFailure& failure) {
  const std::string sql = "BEGIN IMMEDIATE; PRAGMA application_id = " + std::to_string(kApplicationId) +
                          "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT";
  if (exec(sql.c_str(), failure)) return true;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool PreferenceDb::prepare(DbFailure& failure) {
  std::string mode;
  if (!text("PRAGMA journal_mode = WAL", mode, failure)) return false;
  if (mode != "wal") {
    failure = {0, 0, "could not switch to the WAL journal (still " + mode + ")", false};
    return false;
  }
  // With WAL, NORMAL syncs at checkpoints, not at each commit: a power cut may lose the latest
  // commits but does not corrupt the file.
  return exec("PRAGMA synchronous = NORMAL", failure) && prepareStatements(failure);
}

bool PreferenceDb::prepareStatements(DbFailure& failure) {
  const struct {
    sqlite3_stmt** st;
    const char* sql;
  } statements[] = {
      {&select_, "SELECT key, type, value FROM preferences WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3)"
       " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&exists_, "SELECT 1 FROM preferences WHERE key = ?1"},
      {&clear_, "DELETE FROM preferences"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK) {
      failure = failed();
      return false;
    }
  }
  return true;
}

void PreferenceDb::keepLogOnClose() { keepLog_ = true; }

// Succeeds with an empty value when the key is absent; false is kept for a failed query. The key
// is unique, so a single step is enough.
bool PreferenceDb::lookup(std::string_view key, std::optional<PreferenceValue>& value, DbFailure& failure) {
  value.reset();
  ResetOnExit reset{select_};
  bindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) {
    failure = failed();
    return false;
  }
  std::string stored;
  PreferenceValue v;
  // Any other row was not written by this store; it reads as absent.
  if (decodeRow(select_, stored, v)) value = v;
  return true;
}

// Looks only for the key, so a row whose type or value lookup() cannot decode still counts as
// present.
bool PreferenceDb::exists(std::string_view key, bool& present, DbFailure& failure) {
  ResetOnExit reset{exists_};
  bindKey(exists_, key);
  const int rc = sqlite3_step(exists_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    failure = failed();
    return false;
  }
  present = rc == SQLITE_ROW;
  return true;
}

bool PreferenceDb::upsert(std::string_view key, const PreferenceValue& value, DbFailure& failure) {
  ResetOnExit reset{upsert_};
  bindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.kind));
  if (value.kind == PreferenceValue::Kind::Int) {
    sqlite3_bind_int64(upsert_, 3, value.i);
  } else if (std::isnan(value.f)) {
    sqlite3_bind_null(upsert_, 3);
  } else {
    sqlite3_bind_double(upsert_, 3, value.f);
  }
  if (sqlite3_step(upsert_) == SQLITE_DONE) return true;
  failure = failed();
  return false;
}

bool PreferenceDb::clear(DbFailure& failure) {
  ResetOnExit reset{clear_};
  if (sqlite3_step(clear_) == SQLITE_DONE) return true;
  failure = failed();
  return false;
}

// BEGIN IMMEDIATE takes the write lock at once, so a busy file shows up here and not halfway
// through the writes.
bool PreferenceDb::begin(DbFailure& failure) {
  ResetOnExit reset{begin_};
  if (sqlite3_step(begin_) == SQLITE_DONE) return true;
  failure = failed();
  return false;
}

bool PreferenceDb::commit(DbFailure& failure) {
  ResetOnExit reset{commit_};
  if (sqlite3_step(commit_) == SQLITE_DONE) {
    storageWritten();
    return true;
  }
  failure = failed();
  return false;
}

void PreferenceDb::rollback() {
  if (sqlite3_get_autocommit(db_)) return;  // a failed COMMIT may already have ended it
  ResetOnExit reset{rollback_};
  sqlite3_step(rollback_);
}

// Writes the rows as one unit: either all of them are committed or the file keeps what it had.
// With clearFirst the old rows go in the same transaction.
bool PreferenceDb::writeAll(bool clearFirst, const PreferenceRows& rows, DbFailure& failure) {
  if (!begin(failure)) return false;
  bool ok = !clearFirst || clear(failure);
  // After the first failure ok stays false and the remaining calls are skipped, so failure keeps
  // the first error. A key given twice ends with its later value.
  for (const auto& [key, value] : rows) ok = ok && upsert(key, value, failure);
  ok = ok && commit(failure);
  if (!ok) rollback();
  return ok;
}

// Compiles its own statement, so it works without prepare(). Rows that do not decode are left out
// silently, and after a false return rows may hold only part of the table.
bool PreferenceDb::readAll(PreferenceRows& rows, DbFailure& failure) {
  Statement st;
  rows.clear();
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM preferences", -1, &st.st, nullptr) != SQLITE_OK) {
    failure = failed();
    return false;
  }
  std::string key;
  PreferenceValue v;
  int rc;
  while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
    if (decodeRow(st.st, key, v)) rows.emplace_back(key, v);
  }
  if (rc == SQLITE_DONE) return true;
  failure = failed();
  return false;
}

}  // namespace egg
