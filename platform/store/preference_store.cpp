/*
 * Serves typed key and value preferences from a database file while one can be used, and from
 * memory otherwise. While db_ is set, reads and writes go straight to it and held_ is empty.
 * Without it, held_ is what readers see, changed_ and clearedAll_ record what the file has yet to
 * receive, and writeBack_ says whether the file may receive it. A failed write moves the store
 * from the first state to the second; writeHeld moves it back through connect, tried on later
 * writes with a growing wait, on flush and on destruction.
 */
#include "platform/store/preference_store.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/store/commit_log.hpp"
#include "platform/store/database_files.hpp"
#include "platform/store/storage_cause.hpp"

namespace egg {
namespace {

// A folder that cannot be written is asked again on a later write, waiting longer each time:
// a failing attempt can cost a busy timeout, and frames write often.
constexpr std::chrono::seconds kFirstRetry{1};
// Caps the doubling in writeHeld: the waits run 1, 2, 4, 8, 16 and 32 seconds, then stay at 60
// because 64 is cut down.
constexpr std::chrono::seconds kLongestRetry{60};

// A stored integer is wider than int, so 3000000000 reads as 2147483647 instead of wrapping to a
// negative number.
int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The kind becomes the member name, so an integer 1 and a float 1.0 stay distinct in the log.
nlohmann::json valueJson(const PreferenceValue& v) {
  if (v.kind == PreferenceValue::Kind::Int) return {{"int", v.i}};
  return {{"float", v.f}};
}

// A template because it takes both the row vector read from a database and the held_ map.
template <class Rows>
nlohmann::json rowsJson(const Rows& rows) {
  // Starting from an object makes an empty set log as {} and not as null, which noteOpened uses
  // for values that could not be read.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : rows) out[key] = valueJson(value);
  return out;
}

}  // namespace

// Never returns null: when no database can be used, the store comes back holding its values in
// memory.
std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::string& dbPath) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(dbPath));
  bool replaced = false;
  PreferenceRows carried;
  DbFailure failure;
  if (dbPath.empty()) {
    failure.message = "no path was given";
  } else if (store->connect(replaced, carried, failure)) {
    store->noteOpened();
    return store;
  }
  // Must come before noteOpened, which logs held_ when there is no connection.
  store->holdFromStart(failure, carried);
  store->noteOpened();
  return store;
}

void PreferenceStore::noteOpened() const {
  CommitLog& log = CommitLog::instance();
  if (!log.enabled()) return;
  PreferenceRows rows;
  DbFailure failure;
  if (!db_) {
    log.note("opened", path_, {{"values", rowsJson(held_)}});
  } else if (db_->readAll(rows, failure)) {
    log.note("opened", path_, {{"values", rowsJson(rows)}});
  } else {
    log.note("opened", path_, {{"values", nullptr}, {"error", failure.message}});
  }
}

// With db_ null and writeBack_ false, every value lives in held_, the destructor has nothing to do
// and flush returns false.
std::unique_ptr<PreferenceStore> PreferenceStore::openInMemory() {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(std::string()));
  store->writeBack_ = false;  // no file behind it: nothing to write, nothing to report
  return store;
}

PreferenceStore::~PreferenceStore() {
  // With a connection, or with nothing changed since the values were read, the file is owed
  // nothing. Otherwise one last attempt is made, whatever wait nextTry_ still asks for.
  if (db_ || !writeBack_ || (changed_.empty() && !clearedAll_)) return;
  if (!writeHeld()) {
    logLine("Preference store " + path_ + ": this session's changes could not be written (" + cause_ +
            ") and are lost");
  }
}

// Sets db_ only when it returns true. `replaced` tells the caller that the file is a new one, and
// `carried` receives the rows saved from a file that was set aside.
bool PreferenceStore::connect(bool& replaced, PreferenceRows& carried, DbFailure& failure) {
  replaced = false;
  if (!pathPresent(path_)) {
    // Leftover log files must go before a new database takes this name, or SQLite could apply
    // their contents to it.
    if (companionsPresent(path_)) {
      std::string movedTo, error;
      if (!moveAside(path_, movedTo, error, failure.sysErrno)) {
        failure.code = 0;
        failure.message = "log files remain without their database and could not be moved: " + error;
        failure.content = false;
        return false;
      }
      logLine("Preference store " + path_ + ": its database file is missing but its log files remain; moved them to " +
              movedTo + "-*");
    }
    if (!PreferenceDb::create(path_, {}, failure)) return false;
    replaced = true;
  }
  // The first pass may set the file aside; the fresh file of the second one must be ours.
  for (int pass = 0; pass < 2; ++pass) {
    PreferenceDb::Check check;
    // Sampled before the open, since using and closing a connection can empty or remove the log.
    const bool throughLog = logHasFrames(path_);
    if (fileSize(path_) == 0) {
      // SQLite would take it for a new database and delete the log beside it.
      check.problem = "the file is empty (0 bytes)";
    } else {
      std::unique_ptr<PreferenceDb> db = PreferenceDb::open(path_, PreferenceDb::Access::Write, failure);
      if (!db) {
        // Only bad content leads to setting the file aside. A file that is locked, full or out of
        // reach stays where it is for a later attempt.
        if (!failure.content) return false;
        check.problem = failure.message;
      } else if (!db->check(check, failure)) {
        return false;
      } else if (check.ours) {
        if ((!check.unstamped || db->stamp(failure)) && db->prepare(failure)) {
          db_ = std::move(db);
          return true;
        }
        if (!failure.content) return false;
        // Also drops the rows check() found, so setAside can then salvage only from the file
        // without its log.
        check = {};
        check.problem = failure.message;
      }
      // The connection closes at the end of this block, before setAside moves the files, and the
      // log has to survive that close to be moved too.
      if (db) db->keepLogOnClose();
    }
    // Without this stop, a fresh file that fails as well would be set aside in its turn.
    if (pass == 1) {
      failure = {0, 0, "a fresh database could not be used (" + check.problem + ")", false};
      return false;
    }
    if (!setAside(check, throughLog, carried, failure)) return false;
    replaced = true;
  }
  return false;
}

// Moves the file first, then salvages rows, then creates the replacement holding them. If the
// creation fails, `carried` keeps the rows and the path is left vacant, so holdFromStart can still
// serve them.
bool PreferenceStore::setAside(const PreferenceDb::Check& check, bool throughLog, PreferenceRows& carried,
                               DbFailure& failure) {
  std::string movedTo, error;
  int errnoValue = 0;
  if (!moveAside(path_, movedTo, error, errnoValue)) {
    failure = {0, errnoValue, check.problem + ", and " + error, false};
    return false;
  }
  carried.clear();
  std::string kept;
  if (check.ourTable) {
    carried = check.rows;
    if (!carried.empty())
      kept = " with its " + counted(carried.size(), "value that was", "values that were") + " this game's";
  } else if (throughLog) {
    // Nothing ties a log to its database: one copied from another file of the same page size
    // is replayed over ours. The file alone may still be ours.
    DbFailure ignored;
    PreferenceDb::Check alone;
    // Reads the moved copy, as nothing is left under the original path by now.
    std::unique_ptr<PreferenceDb> db = PreferenceDb::open(movedTo, PreferenceDb::Access::ReadFileAlone, ignored);
    if (db && db->check(alone, ignored) && alone.ourTable) {
      carried = std::move(alone.rows);
      kept = " with the " + counted(carried.size(), "value", "values") + " its file held without the log";
    }
  }
  const std::string line = "Preference store " + path_ + " could not be used (" + check.problem + "); moved it to " +
                           movedTo;
  if (!PreferenceDb::create(path_, carried, failure)) {
    logLine(line + ", but no fresh database could be made");
    return false;
  }
  logLine(line + " and started a fresh database" + kept);
  return true;
}

// True means the file's state is known, even if that is missing, empty or damaged with no rows to
// give. False means values may exist that could not be seen, and the caller must then not write
// over them.
bool PreferenceStore::readWithoutWriting(PreferenceRows& rows, std::string& problem, DbFailure& failure) const {
  using Access = PreferenceDb::Access;
  rows.clear();
  problem.clear();
  if (!pathPresent(path_)) return true;
  if (fileSize(path_) == 0) {
    problem = "the file is empty (0 bytes)";
    return true;
  }
  // Locks are honoured where they can be taken; where they cannot (a read-only folder, a full
  // disk) nothing else can be writing. The file alone comes last: the salvage when the log is
  // not its own.
  std::vector<Access> ways = {Access::Read};
  // Without frames in the log, this way would find nothing that the file alone does not hold.
  if (logHasFrames(path_)) ways.push_back(Access::ReadUnlocked);
  ways.push_back(Access::ReadFileAlone);
  bool read = false;
  for (const Access way : ways) {
    DbFailure f;
    PreferenceDb::Check check;
    std::unique_ptr<PreferenceDb> db = PreferenceDb::open(path_, way, f);
    if (db && db->check(check, f)) {
      if (check.ourTable) {
        rows = std::move(check.rows);
        problem = check.problem;
        return true;
      }
      // The first problem is kept, as it describes the file read together with its log; later ways
      // are only salvage.
      if (problem.empty()) problem = check.problem;
      read = true;
    } else if (f.content) {
      if (problem.empty()) problem = f.message;
      read = true;
    } else {
      failure = f;
      // Going on would reach the ways that ignore locks while another connection may be halfway
      // through a write.
      if (f.locked()) return false;
    }
  }
  return read;
}

void PreferenceStore::holdFromStart(const DbFailure& failure, const PreferenceRows& carried) {
  PreferenceRows rows = carried;
  std::string problem;
  DbFailure readFailure;
  // Rows carried from a set-aside file survive only when the path is vacant. Otherwise
  // readWithoutWriting clears them and takes what the file holds.
  writeBack_ = !path_.empty() && (!pathPresent(path_) || readWithoutWriting(rows, problem, readFailure));
  // These keys stay out of changed_, so a later write-back sends only what this session altered.
  for (auto& [key, value] : rows) held_.insert_or_assign(key, value);
  backoff_ = kFirstRetry;
  nextTry_ = Clock::now() + backoff_;

  std::string line = "Preference store " + path_;
  if (!writeBack_) {
    noteCause(path_.empty() ? failure : readFailure);
    line += " cannot be read (" + cause_ + "); preferences are kept in memory and will be lost when the game quits";
  } else {
    noteCause(failure);
    line += " cannot be written (" + cause_ + ")";
    if (!problem.empty())
      line += " and cannot be used as it is (" + problem + "): it is moved aside once it can be written";
    if (!held_.empty()) line += "; its " + counted(held_.size(), "value was", "values were") + " read";
    line += "; changes are kept in memory until it can be written";
  }
  logLine(line);
}

void PreferenceStore::holdAfterFailure(const DbFailure& failure, const std::string& what) {
  PreferenceRows rows;
  DbFailure readFailure;
  // Takes the snapshot through the connection that is still open. If that fails, writeBack_ stays
  // false for the rest of the session, because memory no longer stands for what the file holds.
  writeBack_ = db_->readAll(rows, readFailure);
  db_->keepLogOnClose();
  db_.reset();
  held_.clear();
  for (auto& [key, value] : rows) held_.insert_or_assign(key, value);
  // Earlier writes already reached the file, and write() adds the one that failed once this
  // returns.
  changed_.clear();
  clearedAll_ = false;
  backoff_ = kFirstRetry;
  nextTry_ = Clock::now() + backoff_;
  noteCause(failure);
  logLine("Preference store " + path_ + ": could not " + what + " (" + cause_ + "); " +
          (writeBack_ ? "changes are kept in memory until it can be written"
                      : "its values could not be read back either; preferences are kept in memory and will be lost "
                        "when the game quits"));
}

// writeBack_ must be settled before the call, since it chooses which notice is shown.
void PreferenceStore::noteCause(const DbFailure& failure) {
  cause_ = path_.empty() ? failure.message : storageCause(path_, failure.code, failure.sysErrno, failure.message);
  notice_ = writeBack_
                ? "Progress cannot be saved right now: " + cause_ + ". It is kept and saved as soon as it can be."
                : "Saved progress cannot be read: " + cause_ + ". Progress made now will not be kept.";
}

bool PreferenceStore::writeHeld() {
  bool replaced = false;
  PreferenceRows carried, rows;
  DbFailure failure;
  bool ok = connect(replaced, carried, failure);
  if (ok) {
    // A file that was replaced holds none of what this session saw: it gets all of it.
    for (const auto& [key, value] : held_) {
      // With a=1 and b=2 held and only b changed, an existing file gets b alone, while a replaced
      // one gets both.
      if (replaced || changed_.count(key)) rows.emplace_back(key, value);
    }
    // Clearing and writing share one transaction, so a delete followed by c=3 leaves either the
    // old values or c alone. After a replacement, the clear also makes carried rows give way to
    // held_.
    ok = db_->writeAll(clearedAll_ || replaced, rows, failure);
    if (!ok) {
      db_->keepLogOnClose();
      // db_ must be null again so that readers keep using held_, which is left intact for the next
      // attempt.
      db_.reset();
    }
  }
  if (!ok) {
    noteCause(failure);
    backoff_ = std::min<Clock::duration>(backoff_ * 2, kLongestRetry);
    nextTry_ = Clock::now() + backoff_;
    return false;
  }
  if (CommitLog::instance().enabled())
    CommitLog::instance().note("committed", path_, {{"clear", clearedAll_ || replaced}, {"set", rowsJson(rows)}});
  logLine("Preference store " + path_ + " can be written again" +
          (rows.empty() ? "" : "; wrote the " + counted(rows.size(), "value", "values") + " kept in memory"));
  // Emptied only after the transaction succeeded; from here on, reads go to the database.
  held_.clear();
  changed_.clear();
  clearedAll_ = false;
  cause_.clear();
  notice_.clear();
  return true;
}

// Ignores the retry wait, and reconnects even when no change is held.
bool PreferenceStore::flush() { return db_ || (writeBack_ && writeHeld()); }

// A null `value` means delete every key. "handed" is logged before the attempt and "committed"
// after it succeeds, which for a held change happens later in writeHeld.
void PreferenceStore::write(std::string_view key, const PreferenceValue* value) {
  CommitLog& log = CommitLog::instance();
  const bool noting = log.enabled();
  nlohmann::json set = nlohmann::json::object();
  if (noting) {
    if (value) set[std::string(key)] = valueJson(*value);
    log.note("handed", path_, value ? nlohmann::json{{"set", set}} : nlohmann::json{{"clear", true}});
  }
  if (db_) {
    DbFailure failure;
    if (value ? db_->upsert(key, *value, failure) : db_->clear(failure)) {
      if (noting) log.note("committed", path_, {{"clear", !value}, {"set", std::move(set)}});
      return;
    }
    // Falls through on purpose: the file's values are now in held_, and the failed change is
    // applied on top of them below.
    holdAfterFailure(failure, value ? "write \"" + std::string(key) + "\"" : "delete every key");
  }
  if (value) {
    held_.insert_or_assign(std::string(key), *value);
    changed_.emplace(key);
  } else {
    held_.clear();
    // Keys set before the delete must not be written back; only those set after it count.
    changed_.clear();
    clearedAll_ = true;
  }
  // Retries are driven by writes alone, with no timer. A write that has just failed waits too, as
  // holdAfterFailure set nextTry_ a second ahead.
  if (writeBack_ && Clock::now() >= nextTry_) writeHeld();
}

// Logs the first failure of a run only; a successful lookup or hasKey resets the flag.
void PreferenceStore::reportReadFailure(const DbFailure& failure, std::string_view key) const {
  if (readFailing_) return;
  readFailing_ = true;
  logLine("Preference store " + path_ + ": could not read \"" + std::string(key) + "\": " + failure.message +
          "; further errors are not logged until the store works again");
}

// A failed read looks the same as a missing key to the caller, so the getters return their default
// for both.
std::optional<PreferenceValue> PreferenceStore::lookup(std::string_view key) const {
  if (!db_) {
    const auto it = held_.find(key);
    if (it == held_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<PreferenceValue> value;
  DbFailure failure;
  if (!db_->lookup(key, value, failure)) {
    reportReadFailure(failure, key);
    return std::nullopt;
  }
  readFailing_ = false;
  return value;
}

int PreferenceStore::getInt(std::string_view key, int def) const {
  const std::optional<PreferenceValue> v = lookup(key);
  if (!v) return def;
  if (v->kind == PreferenceValue::Kind::Int) return clampToInt(v->i);
  if (std::isnan(v->f)) return def;
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined. In range, the fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
  if (v->f >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v->f <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v->f);
}

void PreferenceStore::setInt(std::string_view key, int v) {
  const PreferenceValue value{PreferenceValue::Kind::Int, v, 0.0};
  write(key, &value);
}

// Unlike getInt, a stored NaN is returned as it is. Large integers lose precision: 16777217 comes
// back as 16777216.
float PreferenceStore::getFloat(std::string_view key, float def) const {
  const std::optional<PreferenceValue> v = lookup(key);
  if (!v) return def;
  return v->kind == PreferenceValue::Kind::Int ? static_cast<float>(v->i) : static_cast<float>(v->f);
}

// Widening a float to double is exact, so getFloat gives back the same number.
void PreferenceStore::setFloat(std::string_view key, float v) {
  const PreferenceValue value{PreferenceValue::Kind::Float, 0, v};
  write(key, &value);
}

bool PreferenceStore::hasKey(std::string_view key) const {
  if (!db_) return held_.find(key) != held_.end();
  bool present = false;
  DbFailure failure;
  if (!db_->exists(key, present, failure)) {
    reportReadFailure(failure, key);
    return false;
  }
  readFailing_ = false;
  return present;
}

// The empty key is never used, as the null value selects the clear.
void PreferenceStore::deleteAll() { write({}, nullptr); }

}  // namespace egg
