// Fuzzes what the preference store reads from its SQLite file. The first byte picks how the file
// is made: either a database built from the rest, holding rows of any type under our table (with
// the application id, schema version and extra tables varied), or the rest taken as the raw bytes
// of the file and its log. The store must open it, find every row of ours with its value, show
// nothing of a database that is not ours, and keep a value written after opening.
#include <sqlite3.h>

#include <fuzzer/FuzzedDataProvider.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/store/preference_store.hpp"

namespace {

constexpr int kOurApplicationId = 0x45676753;
constexpr int kOurSchemaVersion = 1;
// Written once the store is open; what the file held under it is overwritten then.
constexpr std::string_view kAfterKey = "fuzz.writtenAfterOpen";

struct Expected {
  bool isInt;
  long long i;
  double f;
};

struct Built {
  bool ours = false;
  std::map<std::string, Expected> rows;  // those this game would have written
  std::vector<std::string> keys;         // every text key in the file
};

void run(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void bindValue(sqlite3_stmt* st, int column, FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: sqlite3_bind_int64(st, column, in.ConsumeIntegral<int64_t>()); break;
    case 1: sqlite3_bind_int64(st, column, in.ConsumeIntegralInRange<int64_t>(-2, 2)); break;
    case 2: sqlite3_bind_double(st, column, in.ConsumeFloatingPoint<double>()); break;
    case 3: {
      const std::string text = in.ConsumeRandomLengthString(16);
      sqlite3_bind_text(st, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case 4: {
      const std::string blob = in.ConsumeRandomLengthString(16);
      sqlite3_bind_blob(st, column, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      break;
    }
    default: sqlite3_bind_null(st, column); break;
  }
}

// Builds the file from the input and returns what the store must find in it.
Built buildDatabase(const std::string& path, FuzzedDataProvider& in) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  const int appId = in.PickValueInArray({0, kOurApplicationId, kOurApplicationId + 1});
  const int version = in.PickValueInArray({0, kOurSchemaVersion, kOurSchemaVersion + 1});
  const bool extraTable = in.ConsumeIntegralInRange(0, 7) == 0;
  const bool otherLayout = in.ConsumeIntegralInRange(0, 7) == 0;
  run(db, "PRAGMA application_id = " + std::to_string(appId) + "; PRAGMA user_version = " + std::to_string(version));
  run(db, otherLayout ? "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type, value, extra)"
                      : "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
  if (extraTable) run(db, "CREATE TABLE other (x)");
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO preferences (key, type, value) VALUES (?1, ?2, ?3)", -1, &insert,
                         nullptr) != SQLITE_OK)
    std::abort();
  run(db, "BEGIN");
  while (in.remaining_bytes() > 0) {
    bindValue(insert, 1, in);
    bindValue(insert, 2, in);
    bindValue(insert, 3, in);
    sqlite3_step(insert);  // a NULL key or type breaks a constraint: that row is not written
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  run(db, "COMMIT");
  sqlite3_finalize(insert);

  // Read back what the file holds, whatever SQLite made of the values bound.
  Built built;
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM preferences", -1, &select, nullptr) != SQLITE_OK)
    std::abort();
  while (sqlite3_step(select) == SQLITE_ROW) {
    const int keyType = sqlite3_column_type(select, 0), typeType = sqlite3_column_type(select, 1),
              valueType = sqlite3_column_type(select, 2);
    const long long kind = sqlite3_column_int64(select, 1);
    if (keyType != SQLITE_TEXT) continue;
    const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    built.keys.push_back(key);
    // A file of ours with other rows is set aside, its well-formed rows carried into the new one.
    if (typeType != SQLITE_INTEGER) continue;
    if (kind == 0 && valueType == SQLITE_INTEGER) {
      built.rows[key] = {true, sqlite3_column_int64(select, 2), 0};
    } else if (kind == 1 && (valueType == SQLITE_INTEGER || valueType == SQLITE_FLOAT)) {
      built.rows[key] = {false, 0, sqlite3_column_double(select, 2)};
    } else if (kind == 1 && valueType == SQLITE_NULL) {
      built.rows[key] = {false, 0, std::nan("")};
    }
  }
  sqlite3_finalize(select);
  sqlite3_close(db);

  const bool stamped = appId == kOurApplicationId;
  built.ours = (appId == 0 || stamped) && version == (stamped ? kOurSchemaVersion : 0) && !extraTable && !otherLayout;
  return built;
}

bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

int clampToInt(long long v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v); }

void checkRows(const egg::PreferenceStore& store, const Built& built) {
  // Nothing of another program's file shows through.
  if (!built.ours) {
    for (const std::string& key : built.keys)
      if (key != kAfterKey && store.hasKey(key)) std::abort();
    return;
  }
  for (const auto& [key, v] : built.rows) {
    if (key == kAfterKey) continue;
    if (!store.hasKey(key)) std::abort();
    if (v.isInt) {
      if (store.getInt(key, -7) != clampToInt(v.i) || !sameFloat(store.getFloat(key), static_cast<float>(v.i)))
        std::abort();
    } else if (!sameFloat(store.getFloat(key, -7.f), static_cast<float>(v.f))) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  egg::fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const egg::fuzz::ScratchFolder& folder = egg::fuzz::scratch();
  folder.empty();
  const std::string path = folder.file("preferences.db");
  FuzzedDataProvider in(data, size);
  std::optional<Built> expected;
  if (in.ConsumeBool()) {
    expected = buildDatabase(path, in);
  } else {
    // The raw bytes of the file, and of its log when the input says so.
    const bool withLog = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const size_t split = withLog ? bytes.size() / 2 : bytes.size();
    folder.write("preferences.db", std::string_view(bytes).substr(0, split));
    if (withLog) folder.write("preferences.db-wal", std::string_view(bytes).substr(split));
  }
  {
    auto store = egg::PreferenceStore::open(path);
    // The folder can be written, so whatever the file held the store ends on a file of its own.
    if (store->inMemory()) std::abort();
    if (expected) checkRows(*store, *expected);
    store->setInt(kAfterKey, 7);
  }
  {
    auto again = egg::PreferenceStore::open(path);
    if (again->inMemory() || again->getInt(kAfterKey) != 7) std::abort();
    if (expected) checkRows(*again, *expected);
  }
  egg::fuzz::checkAndClearLog();
  return 0;
}
