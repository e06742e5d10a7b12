#include "tests/support/temp_folder.hpp"
#include "platform/store/preference_store.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace egg {
using egg::test::TempFolder;

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A second connection, as another process would see the file.
struct RawDb {
  explicit RawDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~RawDb() { sqlite3_close(db); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(sql + ": " + msg);
    }
  }
  std::string text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out = "<no row>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db = nullptr;
};

class PreferenceStoreTest : public ::testing::Test {
protected:
  void SetUp() override { Log::instance().clearKept(); }

  static bool logged(const std::vector<std::string>& parts) {
    for (const auto& line : Log::instance().lines()) {
      bool all = true;
      for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  std::vector<std::string> filesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempFolder dir;
  std::string db = dir.file("prefs.db");
};

const std::string kNulKey("a\0b", 3);

TEST_F(PreferenceStoreTest, ValuesSurviveReopenAndDeleteAllClearsThem) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"PlayerCurrentCoins", 1234}, {"playercurrentcoins", -7},  // keys are case-sensitive
      {"Min", INT_MIN},            {"Max", INT_MAX},
      {"", 5},                     {kNulKey, 9},
      {"'; DROP TABLE preferences; --", 42},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<std::string, float>> floats = {
      {"PlayerBestDistance", 123.456f}, {"Tiny", std::numeric_limits<float>::denorm_min()},
      {"Huge", std::numeric_limits<float>::max()}, {"Inf", inf}, {"NegInf", -inf}, {"NegZero", -0.0f}, {"NaN", nan},
  };
  {
    auto store = PreferenceStore::open(db);
    ASSERT_FALSE(store->inMemory());
    EXPECT_EQ(store->path(), db);
    for (const auto& [k, v] : ints) store->setInt(k, v);
    for (const auto& [k, v] : floats) store->setFloat(k, v);
    store->setInt("Retyped", 3);
    store->setFloat("Retyped", 2.5f);  // the latest write decides the type
  }
  auto store = PreferenceStore::open(db);
  for (const auto& [k, v] : ints) {
    EXPECT_TRUE(store->hasKey(k)) << k;
    EXPECT_EQ(store->getInt(k, -99), v) << k;
  }
  EXPECT_FALSE(store->hasKey("a"));  // the key with a NUL byte is not cut short
  for (const auto& [k, v] : floats) {
    EXPECT_TRUE(store->hasKey(k)) << k;
    const float got = store->getFloat(k, -99.f);
    if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(got)) << k;
    } else {
      EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << k << " read back as " << got;
    }
  }
  EXPECT_EQ(store->getFloat("Retyped"), 2.5f);
  EXPECT_EQ(RawDb(db).text("SELECT count(*) FROM preferences"), std::to_string(ints.size() + floats.size() + 1));

  store->deleteAll();
  for (const auto& [k, v] : ints) EXPECT_FALSE(store->hasKey(k)) << k;
  EXPECT_EQ(store->getInt("PlayerCurrentCoins", 17), 17);
  store->setInt("AfterWipe", 1);
  store.reset();

  store = PreferenceStore::open(db);
  EXPECT_FALSE(store->hasKey("PlayerBestDistance"));
  EXPECT_EQ(store->getInt("AfterWipe"), 1);
  EXPECT_TRUE(Log::instance().lines().empty());
}

TEST_F(PreferenceStoreTest, AbsentKeysGiveTheCallersDefault) {
  auto store = PreferenceStore::open(db);
  EXPECT_EQ(store->getInt("FirstPlay", 1), 1);
  EXPECT_EQ(store->getInt("Nothing"), 0);
  EXPECT_EQ(store->getFloat("Nothing"), 0.f);
  EXPECT_EQ(store->getFloat("Nothing", 7.5f), 7.5f);
  EXPECT_FALSE(store->hasKey("Nothing"));
  store->setInt("nothing", 3);
  EXPECT_EQ(store->getInt("Nothing", 1), 1);
}

TEST_F(PreferenceStoreTest, ReadingAsTheOtherTypeConverts) {
  auto store = PreferenceStore::open(db);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float stored;
    int asInt;
  } floatsAsInt[] = {{3.9f, 3}, {-3.9f, -3}, {0.f, 0}, {1e10f, INT_MAX}, {-1e10f, INT_MIN},
                     {inf, INT_MAX}, {-inf, INT_MIN}, {nan, -5 /* the default */}};
  for (const auto& c : floatsAsInt) {
    store->setFloat("f", c.stored);
    EXPECT_EQ(store->getInt("f", -5), c.asInt) << c.stored;
  }
  const struct {
    int stored;
    float asFloat;
  } intsAsFloat[] = {{-5, -5.f}, {1000, 1000.f}, {16777217, 16777216.f}, {INT_MIN, -2147483648.f}};
  for (const auto& c : intsAsFloat) {
    store->setInt("i", c.stored);
    EXPECT_EQ(store->getFloat("i", 1.f), c.asFloat) << c.stored;
  }
}

TEST_F(PreferenceStoreTest, EachSetIsCommittedBeforeItReturns) {
  auto store = PreferenceStore::open(db);
  RawDb other(db);
  EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
  store->setInt("PlayerGoldenEggs", 2);
  EXPECT_EQ(other.text("SELECT value FROM preferences WHERE key = 'PlayerGoldenEggs'"), "2");
  store->setFloat("PlayerBestDistance", 12.5f);
  EXPECT_EQ(other.text("SELECT value FROM preferences WHERE key = 'PlayerBestDistance'"), "12.5");
  store->deleteAll();
  EXPECT_EQ(other.text("SELECT count(*) FROM preferences"), "0");
}

// Collects the 4-byte acknowledgements a writer child sends, keeping the last complete one.
struct AckReader {
  int fd;
  std::string pending = {};
  long long last = -1;
  bool eof = false;

  // Reads until `deadline` (or the first acknowledgement when `untilFirst`); false when none came.
  bool readUntil(std::chrono::steady_clock::time_point deadline, bool untilFirst = false) {
    const long long before = last;
    char buf[4096];
    while (!eof && !(untilFirst && last != before)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) break;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) {
        eof = true;
        break;
      }
      pending.append(buf, static_cast<size_t>(n));
      const size_t whole = pending.size() / 4 * 4;
      if (whole > 0) {
        int32_t v;
        std::memcpy(&v, pending.data() + whole - 4, 4);
        last = v;
        pending.erase(0, whole);
      }
    }
    return last != before;
  }
};

TEST_F(PreferenceStoreTest, KilledWriterLeavesEveryAcknowledgedValue) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(0, 150);
  std::vector<long long> acked;

  for (int round = 0; round < 10; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Log::instance().setEcho(false);
      auto store = PreferenceStore::open(db);
      for (int32_t i = 0;; ++i) {
        store->setInt("r" + std::to_string(round) + "-" + std::to_string(i), i);
        store->setInt("Latest", round * 1000000 + i);
        store->setFloat("LatestF", static_cast<float>(i) + 0.5f);
        if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(1);
      }
    }
    ::close(fds[1]);
    AckReader acks{fds[0]};
    const auto start = std::chrono::steady_clock::now();
    const bool started = acks.readUntil(start + std::chrono::seconds(10), true);
    if (started) acks.readUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    acks.readUntil(std::chrono::steady_clock::now());  // whatever was already in the pipe
    ::close(fds[0]);
    ASSERT_TRUE(started) << "writer child never acknowledged a write";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own, status " << status;
    acked.push_back(acks.last);

    Log::instance().clearKept();
    auto store = PreferenceStore::open(db);
    ASSERT_FALSE(store->inMemory());
    EXPECT_TRUE(Log::instance().lines().empty()) << Log::instance().lines().front();
    EXPECT_EQ(RawDb(db).text("PRAGMA integrity_check"), "ok");
    int missing = 0;
    for (long long i = 0; i <= acks.last; ++i) {
      if (store->getInt("r" + std::to_string(round) + "-" + std::to_string(i), -1) != i) ++missing;
    }
    EXPECT_EQ(missing, 0) << "round " << round << ", " << acks.last + 1 << " writes acknowledged";
    EXPECT_GE(store->getInt("Latest"), round * 1000000 + acks.last);
    EXPECT_GE(store->getFloat("LatestF"), static_cast<float>(acks.last) + 0.5f);
  }

  // Later kills did not disturb what earlier rounds left behind.
  auto store = PreferenceStore::open(db);
  for (size_t round = 0; round < acked.size(); ++round) {
    const std::string key = "r" + std::to_string(round) + "-" + std::to_string(acked[round]);
    EXPECT_EQ(store->getInt(key, -1), acked[round]) << key;
  }
}

// Builds a real database, then overwrites one page in the middle of its table with garbage.
void makeDamagedDatabase(const std::string& path) {
  {
    RawDb raw(path);
    raw.exec("PRAGMA page_size = 4096");
    raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    raw.exec("BEGIN");
    for (int i = 0; i < 2000; ++i) {
      raw.exec("INSERT INTO preferences VALUES ('key" + std::to_string(i) + "', 0, " + std::to_string(i) + ")");
    }
    raw.exec("COMMIT");
  }
  std::string bytes = readAll(path);
  ASSERT_GT(bytes.size(), 4096u * 8);
  std::mt19937 rng(7);
  for (size_t i = 4096 * 4; i < 4096 * 5; ++i) bytes[i] = static_cast<char>(rng());
  writeAll(path, bytes);
}

TEST_F(PreferenceStoreTest, UnusableDatabaseIsMovedAsideWithItsLogFiles) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;  // part of the log line
  } cases[] = {
      {"garbage bytes",
       [](const std::string& p) {
         std::string junk(8192, '\0');
         std::mt19937 rng(1);
         for (auto& c : junk) c = static_cast<char>(rng());
         writeAll(p, junk);
       },
       "not a database"},
      {"damaged page", makeDamagedDatabase, "integrity check failed"},
      {"another program's table",
       [](const std::string& p) { RawDb(p).exec("CREATE TABLE preferences (name TEXT, data BLOB)"); },
       "unexpected table layout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::instance().clearKept();
    for (const auto& f : filesStartingWith("prefs.db")) fs::remove(dir.file(f));
    c.make(db);
    writeAll(db + "-wal", "old log of " + std::string(c.name));
    writeAll(db + "-shm", "old index of " + std::string(c.name));
    const std::string original = readAll(db);

    auto store = PreferenceStore::open(db);
    ASSERT_FALSE(store->inMemory());
    store->setInt("PlayerCurrentCoins", 10);
    EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 10);
    EXPECT_FALSE(store->hasKey("key5"));

    const auto moved = filesStartingWith("prefs.db.corrupt-");
    ASSERT_EQ(moved.size(), 3u) << ::testing::PrintToString(moved);
    const std::string base = dir.file(moved[0]);
    EXPECT_TRUE(readAll(base) == original);
    EXPECT_EQ(readAll(base + "-wal"), "old log of " + std::string(c.name));
    // The -shm file is only an index SQLite rebuilds from the log, so it may have been rewritten.
    EXPECT_TRUE(fs::exists(base + "-shm"));
    EXPECT_TRUE(logged({db, base, c.reason})) << ::testing::PrintToString(Log::instance().lines());
    EXPECT_EQ(Log::instance().lines().size(), 1u);
    store.reset();

    Log::instance().clearKept();
    EXPECT_EQ(PreferenceStore::open(db)->getInt("PlayerCurrentCoins"), 10);
    EXPECT_TRUE(Log::instance().lines().empty());
  }
}

TEST_F(PreferenceStoreTest, RepeatedDamageKeepsEveryMovedCopy) {
  for (int i = 0; i < 3; ++i) {
    writeAll(db, "junk number " + std::to_string(i) + std::string(600, 'x'));
    PreferenceStore::open(db);
  }
  std::vector<std::string> contents;
  for (const auto& f : filesStartingWith("prefs.db.corrupt-")) contents.push_back(readAll(dir.file(f)).substr(0, 13));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"junk number 0", "junk number 1", "junk number 2"}));
}

TEST_F(PreferenceStoreTest, LogLeftWithoutItsDatabaseIsNotReplayed) {
  {
    auto store = PreferenceStore::open(db);
    store->setInt("Stale", 1);
    fs::copy_file(db + "-wal", dir.file("saved-wal"));
  }
  fs::remove(db);
  fs::rename(dir.file("saved-wal"), db + "-wal");

  auto store = PreferenceStore::open(db);
  ASSERT_FALSE(store->inMemory());
  EXPECT_FALSE(store->hasKey("Stale"));
  store->setInt("Fresh", 2);
  EXPECT_EQ(store->getInt("Fresh"), 2);
  EXPECT_EQ(RawDb(db).text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(filesStartingWith("prefs.db.corrupt-").size(), 1u);
  EXPECT_TRUE(logged({db, "log files"}));
}

TEST_F(PreferenceStoreTest, FolderThatCannotHoldADatabaseFallsBackToMemory) {
  const std::string bad = dir.file("no-such-folder/prefs.db");
  auto store = PreferenceStore::open(bad);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->inMemory());
  EXPECT_EQ(store->path(), bad);
  EXPECT_TRUE(logged({bad, "in memory"}));
  store->setInt("PlayerGoldenEggs", 2);
  store->setFloat("PlayerBestDistance", 3.5f);
  EXPECT_EQ(store->getInt("PlayerGoldenEggs"), 2);
  EXPECT_EQ(store->getFloat("PlayerBestDistance"), 3.5f);
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("PlayerGoldenEggs"));
  EXPECT_FALSE(fs::exists(dir.file("no-such-folder")));
}

// The store an engine starts with: empty, usable, and shared with no other store and no file.
TEST_F(PreferenceStoreTest, InMemoryStoresStartEmptyAndKeepToThemselves) {
  auto first = PreferenceStore::openInMemory();
  auto second = PreferenceStore::openInMemory();
  for (auto* store : {first.get(), second.get()}) {
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->path(), "");
    EXPECT_FALSE(store->hasKey("FirstPlay"));
    EXPECT_EQ(store->getInt("FirstPlay", 1), 1);
  }
  first->setInt("PlayerCurrentCoins", 12);
  first->setFloat("PlayerBestDistance", 40.25f);
  EXPECT_EQ(first->getInt("PlayerCurrentCoins"), 12);
  EXPECT_EQ(first->getFloat("PlayerBestDistance"), 40.25f);
  EXPECT_FALSE(second->hasKey("PlayerCurrentCoins"));
  first->deleteAll();
  EXPECT_FALSE(first->hasKey("PlayerBestDistance"));
  EXPECT_TRUE(Log::instance().lines().empty()) << "memory was asked for: nothing to report";
}

TEST_F(PreferenceStoreTest, LockedDatabaseIsLeftInPlace) {
  PreferenceStore::open(db)->setInt("PlayerCurrentCoins", 55);
  {
    RawDb other(db);  // another copy of the game holding the file
    other.exec("PRAGMA locking_mode = EXCLUSIVE");
    other.exec("BEGIN EXCLUSIVE");
    auto store = PreferenceStore::open(db);
    EXPECT_TRUE(store->inMemory());
    EXPECT_TRUE(logged({db, "locked", "in memory"})) << ::testing::PrintToString(Log::instance().lines());
    EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
    other.exec("COMMIT");
  }
  EXPECT_EQ(PreferenceStore::open(db)->getInt("PlayerCurrentCoins"), 55);
}

TEST_F(PreferenceStoreTest, FailedWriteIsLoggedOncePerStreakAndTheStoreRecovers) {
  auto store = PreferenceStore::open(db);
  store->setInt("Coins", 1);
  RawDb other(db);
  auto failingStreak = [&](int firstValue, int kept) {
    other.exec("BEGIN IMMEDIATE");  // holds the write lock, as a stuck writer would
    const size_t before = Log::instance().lines().size();
    store->setInt("Coins", firstValue);
    store->setFloat("Distance", 1.f);
    store->deleteAll();
    EXPECT_TRUE(logged({db, "could not write \"Coins\"", "locked"}));
    EXPECT_EQ(store->getInt("Coins"), kept);  // reads still work while writes are refused
    store->setInt("Coins", firstValue + 1);  // a read between failing writes does not end the streak
    EXPECT_EQ(Log::instance().lines().size(), before + 1);
    other.exec("COMMIT");
  };
  failingStreak(2, 1);
  store->setInt("Coins", 3);
  EXPECT_EQ(store->getInt("Coins"), 3);
  failingStreak(4, 3);  // a new streak is reported again
  EXPECT_EQ(Log::instance().lines().size(), 2u);
}

}  // namespace
}  // namespace egg
