#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace egg {

// One stored value. A float row with a NULL value is NaN (SQLite keeps no NaN).
struct PreferenceValue {
  enum class Kind : int { Int = 0, Float = 1 };
  Kind kind = Kind::Int;
  long long i = 0;
  double f = 0.0;
};
using PreferenceRows = std::vector<std::pair<std::string, PreferenceValue>>;

// How an operation on a database failed. `content` tells a file whose bytes are not what they
// should be from one that is locked, full, read-only or out of reach: only the first is ever
// moved aside.
struct DbFailure {
  int code = 0;      // SQLite's extended result code; 0 for a failure outside SQLite
  int sysErrno = 0;  // the system error behind it, when known
  std::string message;
  bool content = false;

  // Another connection holds the file: reading it anyway could catch it halfway.
  bool locked() const;
};

// A connection to one preference database: a single table of keys, each with its kind and
// value, in a file stamped with the game's application id and schema version.
class PreferenceDb {
public:
  enum class Access {
    Write,          // the store's connection; never creates the file (create() does)
    Read,           // read-only, waiting on other connections' locks as usual
    ReadUnlocked,   // read-only through the log with neither locks nor the -shm index: for a
                    // read-only folder or a full disk, where nothing else can be writing
    ReadFileAlone,  // read-only, the main file alone, its log ignored
  };

  // What check() found. A file of ours whose rows are not all well-formed is not ours, but its
  // well-formed rows are still worth carrying into a fresh file.
  struct Check {
    bool ours = false;
    bool unstamped = false;  // ours from before files were stamped: stamp() adopts it
    bool ourTable = false;   // the table is ours, so `rows` holds its values
    std::string problem;     // why it is not ours
    PreferenceRows rows;     // every well-formed row
  };

  // Null (with `failure`) when the file cannot be opened as asked.
  static std::unique_ptr<PreferenceDb> open(const std::string& path, Access access, DbFailure& failure);
  // Builds a database of ours holding `rows` beside `path`, then renames it into place, so that
  // a file left half-made by a crash is never taken for ours.
  static bool create(const std::string& path, const PreferenceRows& rows, DbFailure& failure);

  ~PreferenceDb();
  PreferenceDb(const PreferenceDb&) = delete;
  PreferenceDb& operator=(const PreferenceDb&) = delete;

  // False only when the file could not be read to the end for a reason outside its content.
  bool check(Check& out, DbFailure& failure);
  bool stamp(DbFailure& failure);
  // WAL journal and the statements below; a Write connection only.
  bool prepare(DbFailure& failure);
  // The close leaves the log as it is, so that a copy being set aside stays whole.
  void keepLogOnClose();

  bool lookup(std::string_view key, std::optional<PreferenceValue>& value, DbFailure& failure);
  bool exists(std::string_view key, bool& present, DbFailure& failure);
  bool upsert(std::string_view key, const PreferenceValue& value, DbFailure& failure);
  bool clear(DbFailure& failure);
  // A write transaction through prepared statements: nothing is parsed or allocated per commit.
  bool begin(DbFailure& failure);
  bool commit(DbFailure& failure);
  void rollback();
  // One transaction: every key goes first when `clearFirst`, then `rows` are written.
  bool writeAll(bool clearFirst, const PreferenceRows& rows, DbFailure& failure);
  bool readAll(PreferenceRows& rows, DbFailure& failure);

private:
  PreferenceDb() = default;
  DbFailure failed(const std::string& prefix = {}) const;
  bool exec(const char* sql, DbFailure& failure);
  // Runs a statement that returns at most one row (pragmas); its first column as text.
  bool text(const char* sql, std::string& out, DbFailure& failure);
  // `problems` stays empty for a whole file. The full check, not the quick one: the store finds
  // each value through the key's index, and an index that disagrees with its table reads as
  // damaged (or as another key's value) while every page on its own looks whole.
  bool integrityCheck(std::string& problems, DbFailure& failure);
  bool prepareStatements(DbFailure& failure);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* exists_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  bool keepLog_ = false;
};

}  // namespace egg
