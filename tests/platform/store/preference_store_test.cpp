/*
 * Checks a key/value store kept in an SQLite file from two sides: through the store's own calls,
 * and through raw connections, file copies and reopened stores that show what really reached the
 * disk. Reads see a change at once while the file gets it in batches, so a test flushes, moves the
 * clock past the interval or destroys the store before it looks at the file. Helpers build damaged
 * or foreign files, mount restricted folders and collect acknowledgements from a child that gets
 * killed. The message log is shared by the whole process, so tests empty it before they judge its
 * lines.
 */
#include "platform/store/preference_store.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/printable.hpp"

namespace egg {
using egg::test::TempFolder;

namespace {

namespace fs = std::filesystem;

// Gives the raw bytes. A file that is missing or cannot be opened gives an empty string, not an
// error.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed before the function returns. Writing an
// empty string still truncates, which leaves a file of zero bytes.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A second connection, as another process would see the file.
struct RawDb {
  // SQLite makes a missing file instead of refusing it, so this also serves to start a new
  // database at a path.
  explicit RawDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  // The last connection to leave a database in WAL mode folds the log into the file and deletes
  // it. A test that needs a -wal file to survive calls keepLog() before this runs.
  ~RawDb() { sqlite3_close(db); }
  // Closes without folding the log back into the file, as a killed process would leave it.
  void keepLog() { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // The message is memory that SQLite allocated: it is copied first, then given back through
      // sqlite3_free, and only then does the exception leave.
      std::string msg = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(sql + ": " + msg);
    }
  }
  // Gives the first column of the first row as text. "<no row>" also stands for a statement that
  // failed to prepare or to step, and "<null>" for an SQL NULL. The text belongs to the statement,
  // so it is copied before sqlite3_finalize, which also ends the read and lets the next query see
  // newer commits.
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

// A file system mounted over `folder` while it lives. Root ignores file modes, so a read-only
// folder is a read-only bind mount and a full disk a small tmpfs.
class ScopedMount {
public:
  enum Kind { ReadOnlyBind, SmallTmpfs };
  ScopedMount(const std::string& folder, Kind kind) : folder_(folder) {
    if (kind == SmallTmpfs) {
      mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
    } else if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      mounted_ = true;
      // The kernel ignores the read-only flag on the call that makes a bind mount, so it takes
      // this second call, a remount, to apply it. errno is saved before release(), whose own
      // system calls could overwrite it.
      if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        error_ = std::strerror(errno);
        release();
        return;
      }
    }
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~ScopedMount() { release(); }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  // A mount still in use is detached lazily, so no test ever leaves one behind.
  bool release() {
    // Clearing the flag first makes a second call do nothing, so the destructor can follow an
    // explicit release(). With nothing mounted the answer is true; false means that both ways of
    // unmounting failed.
    if (!mounted_) return true;
    mounted_ = false;
    return ::umount2(folder_.c_str(), 0) == 0 || ::umount2(folder_.c_str(), MNT_DETACH) == 0;
  }

private:
  std::string folder_;
  std::string error_;
  bool mounted_ = false;
};

class PreferenceStoreTest : public ::testing::Test {
protected:
  // Lines kept from an earlier test would break the tests that expect an empty log or count its
  // lines.
  void SetUp() override { Log::instance().clearKept(); }

  // All parts must stand in one and the same line; parts spread over two lines do not count.
  static bool logged(const std::vector<std::string>& parts) {
    for (const auto& line : Log::instance().lines()) {
      bool all = true;
      for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  // Gives bare names, sorted. A name that is the beginning of others sorts before them, so a
  // database file comes ahead of its -shm and -wal files, and callers take element 0 as the base
  // name.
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

// The length is given because a string built from the pointer alone would stop at the NUL and
// become "a".
const std::string kNulKey("a\0b", 3);

TEST_F(PreferenceStoreTest, ValuesSurviveReopenAndDeleteAllClearsThem) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"PlayerCurrentCoins", 1234},
      {"playercurrentcoins", -7},  // keys are case-sensitive
      {"Min", INT_MIN},
      {"Max", INT_MAX},
      {"", 5},
      {kNulKey, 9},
      {"'; DROP TABLE preferences; --", 42},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // These are the values a careless round trip loses: the smallest denormal, the largest float,
  // the infinities, the sign of negative zero and NaN.
  const std::vector<std::pair<std::string, float>> floats = {
      {"PlayerBestDistance", 123.456f},
      {"Tiny", std::numeric_limits<float>::denorm_min()},
      {"Huge", std::numeric_limits<float>::max()},
      {"Inf", inf},
      {"NegInf", -inf},
      {"NegZero", -0.0f},
      {"NaN", nan},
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
  // The block above destroyed the first store, which has to write what it still holds, so
  // everything read here comes from the file.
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
      // Compares bits, because -0.0f == 0.0f is true and would hide a lost sign. NaN never equals
      // itself, so it has its own branch.
      EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << k << " read back as " << got;
    }
  }
  EXPECT_EQ(store->getFloat("Retyped"), 2.5f);
  // Seven ints, seven floats and "Retyped" make 15 rows. "Retyped" was set twice and counts once,
  // so the second write replaced the first row and did not add another.
  EXPECT_EQ(RawDb(db).text("SELECT count(*) FROM preferences"), std::to_string(ints.size() + floats.size() + 1));

  store->deleteAll();
  for (const auto& [k, v] : ints) EXPECT_FALSE(store->hasKey(k)) << k;
  EXPECT_EQ(store->getInt("PlayerCurrentCoins", 17), 17);
  store->setInt("AfterWipe", 1);
  store.reset();

  store = PreferenceStore::open(db);
  EXPECT_FALSE(store->hasKey("PlayerBestDistance"));
  EXPECT_EQ(store->getInt("AfterWipe"), 1);
  // Opening, writing, wiping and reopening a healthy file must log nothing.
  EXPECT_TRUE(Log::instance().lines().empty());
}

TEST_F(PreferenceStoreTest, AbsentKeysGiveTheCallersDefault) {
  auto store = PreferenceStore::open(db);
  EXPECT_EQ(store->getInt("FirstPlay", 1), 1);
  EXPECT_EQ(store->getInt("Nothing"), 0);
  EXPECT_EQ(store->getFloat("Nothing"), 0.f);
  EXPECT_EQ(store->getFloat("Nothing", 7.5f), 7.5f);
  EXPECT_FALSE(store->hasKey("Nothing"));
  // The stored key differs from the one read next in case only, so the caller's default must still
  // come back.
  store->setInt("nothing", 3);
  EXPECT_EQ(store->getInt("Nothing", 1), 1);
}

TEST_F(PreferenceStoreTest, ReadingAsTheOtherTypeConverts) {
  auto store = PreferenceStore::open(db);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Reading a float as an int drops the fraction towards zero, so -3.9 gives -3, and stops at the
  // ends of the int range, so 1e10 gives INT_MAX. In C++ a plain cast of such a value is
  // undefined, so the range has to be checked before the cast. NaN has no nearest int and gives
  // the default.
  const struct {
    float stored;
    int asInt;
  } floatsAsInt[] = {{3.9f, 3},         {-3.9f, -3},    {0.f, 0},        {1e10f, INT_MAX},
                     {-1e10f, INT_MIN}, {inf, INT_MAX}, {-inf, INT_MIN}, {nan, -5 /* the default */}};
  for (const auto& c : floatsAsInt) {
    store->setFloat("f", c.stored);
    EXPECT_EQ(store->getInt("f", -5), c.asInt) << c.stored;
  }
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and rounds to 16777216.
  // INT_MIN is a power of two in size and converts exactly.
  const struct {
    int stored;
    float asFloat;
  } intsAsFloat[] = {{-5, -5.f}, {1000, 1000.f}, {16777217, 16777216.f}, {INT_MIN, -2147483648.f}};
  for (const auto& c : intsAsFloat) {
    store->setInt("i", c.stored);
    EXPECT_EQ(store->getFloat("i", 1.f), c.asFloat) << c.stored;
  }
}

// A clock the test moves by hand, starting well away from the store's "never committed".
struct HandClock {
  std::chrono::steady_clock::time_point t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // The store's clock reads t through this object's address, so adding to t is all a test does to
  // let time pass; a copy of the HandClock would not move the store.
  void useIn(PreferenceStore& store) {
    store.useClock([this] { return t; });
  }
};

TEST_F(PreferenceStoreTest, ChangesReachTheFileTogetherInOneCommitPerInterval) {
  using namespace std::chrono_literals;
  auto store = PreferenceStore::open(db);
  HandClock clock;
  clock.useIn(*store);
  std::vector<uint64_t> heard;
  store->onCommit([&](uint64_t committed) { heard.push_back(committed); });
  RawDb other(db);
  // In WAL mode this second connection can read while the store writes, and it sees only what has
  // been committed.
  EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
  auto onDisk = [&](const std::string& key) {
    return other.text("SELECT value FROM preferences WHERE key = '" + key + "'");
  };

  store->setInt("PlayerGoldenEggs", 2);  // the first change after a quiet spell goes at once
  EXPECT_EQ(onDisk("PlayerGoldenEggs"), "2");
  EXPECT_EQ(store->changesCommitted(), 1u);
  // Five frames of 16 ms bring the clock to 80 ms after the first commit, too early for the next
  // one. The 20 ms added below make it 100 ms, and one commit then takes all that has gathered.
  // Two sets a frame and the first one make 1 + 5 * 2 = 11 changes handed over.
  for (int frame = 1; frame <= 5; ++frame) {
    clock.t += 16ms;
    store->setFloat("PlayerBestDistance", static_cast<float>(frame) * 2.5f);
    store->setInt("PlayerCurrentCoins", frame);
    store->commitIfDue();
  }
  // Every read sees the changes; the file gets them once the interval is over.
  EXPECT_EQ(store->getFloat("PlayerBestDistance"), 12.5f);
  EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 5);
  EXPECT_EQ(onDisk("PlayerBestDistance"), "<no row>");
  EXPECT_EQ(store->changesHanded(), 11u);
  EXPECT_EQ(store->changesCommitted(), 1u);
  clock.t += 20ms;
  store->commitIfDue();
  EXPECT_EQ(onDisk("PlayerBestDistance"), "12.5");
  EXPECT_EQ(onDisk("PlayerCurrentCoins"), "5");
  EXPECT_EQ(store->commitCount(), 2u);
  // The listener is told the running total, not the size of the batch: 1 after the first commit,
  // 11 after the second.
  EXPECT_EQ(heard, (std::vector<uint64_t>{1, 11}));

  // A wipe waits like any change, but reads see it at once; flush() does not wait.
  clock.t += 10ms;
  store->deleteAll();
  store->setInt("AfterWipe", 1);
  EXPECT_FALSE(store->hasKey("PlayerGoldenEggs"));
  EXPECT_EQ(store->getInt("PlayerCurrentCoins", -1), -1);
  // The wipe is still waiting, so the file keeps its three rows, although the reads above already
  // find the keys gone. After flush() only the value set after the wipe is left, and the total is
  // 11 + 2 = 13.
  EXPECT_EQ(other.text("SELECT count(*) FROM preferences"), "3");
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(other.text("SELECT group_concat(key) FROM preferences"), "AfterWipe");
  EXPECT_EQ(heard.back(), 13u);

  // Nothing changed: nothing to commit and nobody told.
  clock.t += 1s;
  store->commitIfDue();
  EXPECT_EQ(store->commitCount(), 3u);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(PreferenceStoreTest, AValueRewrittenEveryFrameIsCommittedAtMostTenTimesASecondAndNeverLagsMore) {
  using namespace std::chrono_literals;
  auto store = PreferenceStore::open(db);
  HandClock clock;
  clock.useIn(*store);
  RawDb other(db);
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(1s) / 60;
  const auto started = clock.t;
  // The value written in frame n is n itself, so the number found in the file is also the index of
  // the moment it was set, and its age follows from that.
  std::vector<std::chrono::steady_clock::time_point> setAt;
  for (int n = 0; n < 180; ++n) {  // three seconds of play beating the best distance
    store->setFloat("PlayerBestDistance", static_cast<float>(n));
    setAt.push_back(clock.t);
    store->commitIfDue();
    // The first value goes to the file at once, so there is a row from frame 0 on. std::stoi stops
    // at the decimal point of a text such as "12.0".
    const int stored = std::stoi(other.text("SELECT value FROM preferences WHERE key = 'PlayerBestDistance'"));
    // One frame is allowed on top of the interval because commitIfDue() gets its chance only once
    // a frame, so a commit can come up to a frame after it fell due.
    EXPECT_LE(clock.t - setAt[static_cast<size_t>(stored)], PreferenceStore::kCommitInterval + frame) << "frame " << n;
    clock.t += frame;
  }
  const double seconds = std::chrono::duration<double>(clock.t - started).count();
  // 180 frames are about three seconds, so the bounds are about 31 and 15 commits. The extra one
  // is the commit at the very start, before any interval has passed. The lower bound fails a store
  // that commits too seldom.
  EXPECT_LE(static_cast<double>(store->commitCount()), 10 * seconds + 1);
  EXPECT_GE(static_cast<double>(store->commitCount()), 5 * seconds);
}

// Collects the 4-byte acknowledgements a writer child sends, keeping the last complete one.
struct AckReader {
  int fd;
  // Bytes of a number that has arrived only in part wait here for the rest.
  std::string pending = {};
  long long last = -1;
  bool eof = false;

  // Reads until `deadline` (or the first acknowledgement when `untilFirst`); false when none came.
  bool readUntil(std::chrono::steady_clock::time_point deadline, bool untilFirst = false) {
    const long long before = last;
    char buf[4096];
    while (!eof && !(untilFirst && last != before)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      // A deadline that has passed gives a timeout of 0, not a negative one, which would make poll
      // wait for ever. Bytes already in the pipe are still read then, and the loop ends once there
      // are none.
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) break;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) {
        eof = true;
        break;
      }
      pending.append(buf, static_cast<size_t>(n));
      // Rounds down to whole numbers. With 10 bytes pending, whole is 8: the value in bytes 4 to 7
      // becomes last, the first 8 bytes are dropped and 2 stay for the next read.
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
  // The seed changes from run to run and stands in every failure message, so the delays of a
  // failing run can be set again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(0, 350);
  std::vector<long long> acked;

  // Each round forks a writer on the same database, kills it at a random moment, then opens the
  // file here and looks for every step the writer had acknowledged.
  for (int round = 0; round < 10; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Log::instance().setEcho(false);
      // The child opens its own store after the fork, since an SQLite connection must not be
      // carried across one. The parent's store of the round before is already destroyed when the
      // next fork comes.
      auto store = PreferenceStore::open(db);
      // A write is acknowledged once the store reports it committed: three sets a step.
      store->onCommit([&](uint64_t committed) {
        // Steps count from 0 and make three changes each, so committed / 3 - 1 is the last step
        // that is wholly on disk. With 7 changes committed that is 7 / 3 - 1 = 1: steps 0 and 1
        // are complete and step 2 is not. With 1 or 2 the result is -1 and nothing is sent.
        const int32_t whole = static_cast<int32_t>(committed / 3) - 1;
        if (whole >= 0 && ::write(fds[1], &whole, sizeof whole) != static_cast<ssize_t>(sizeof whole)) ::_exit(1);
      });
      for (int32_t i = 0;; ++i) {
        // This key is new in every step, so a lost step leaves a gap that later writes cannot
        // cover up. The two keys below are overwritten each time and show how far the writer got.
        store->setInt("r" + std::to_string(round) + "-" + std::to_string(i), i);
        store->setInt("Latest", round * 1000000 + i);
        store->setFloat("LatestF", static_cast<float>(i) + 0.5f);
        store->commitIfDue();
        ::usleep(500);  // a step of a frame's length, give or take
      }
    }
    ::close(fds[1]);
    // The parent has just closed its own copy of the write end. While that stayed open, the
    // child's death would not bring the end of the stream.
    AckReader acks{fds[0]};
    const auto start = std::chrono::steady_clock::now();
    // The random delay starts only after the first acknowledgement, so a slow start of the child
    // does not use it up. Up to 350 ms of further writing lets the kill fall at different points
    // between and during commits.
    const bool started = acks.readUntil(start + std::chrono::seconds(10), true);
    if (started) acks.readUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    acks.readUntil(std::chrono::steady_clock::now());  // whatever was already in the pipe
    ::close(fds[0]);
    // Checked only after the child has been killed and waited for, because a failed ASSERT leaves
    // the test at once and would leave the child running.
    ASSERT_TRUE(started) << "writer child never acknowledged a write";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own, status " << status;
    acked.push_back(acks.last);

    Log::instance().clearKept();
    auto store = PreferenceStore::open(db);
    ASSERT_FALSE(store->inMemory());
    // A log left behind by a killed process is an ordinary thing to find, so this opening must
    // report nothing.
    EXPECT_TRUE(Log::instance().lines().empty()) << Log::instance().lines().front();
    EXPECT_EQ(RawDb(db).text("PRAGMA integrity_check"), "ok");
    int missing = 0;
    for (long long i = 0; i <= acks.last; ++i) {
      if (store->getInt("r" + std::to_string(round) + "-" + std::to_string(i), -1) != i) ++missing;
    }
    EXPECT_EQ(missing, 0) << "round " << round << ", " << acks.last + 1 << " writes acknowledged";
    // At least, not exactly: the child can be killed after a commit has reached the disk but
    // before its acknowledgement reached the pipe.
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
  // Bytes 16384 to 20479 are the fifth page. The generator has a fixed seed, so the damage is the
  // same in every run, and the file's header on page 1 stays whole.
  for (size_t i = 4096 * 4; i < 4096 * 5; ++i) bytes[i] = static_cast<char>(rng());
  writeAll(path, bytes);
}

// Every page whole, but the key's index names another file's keys: the table keeps its rows.
void makeIndexThatDisagrees(const std::string& path) {
  const std::string other = path + ".other";
  // Both files get the same schema, the same row count and keys of equal length, such as "key0"
  // and "yek0", so their pages are laid out alike and the index page of one fits into the other.
  for (const auto& [file, prefix] : {std::pair{path, "key"}, std::pair{other, "yek"}}) {
    RawDb raw(file);
    raw.exec("PRAGMA page_size = 4096");
    raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    for (int i = 0; i < 3; ++i)
      raw.exec("INSERT INTO preferences VALUES ('" + std::string(prefix) + std::to_string(i) + "', 0, " +
               std::to_string(i) + ")");
  }
  // Page 3 is the index's root in both files.
  std::string bytes = readAll(path);
  const std::string theirs = readAll(other);
  // Exactly three pages, for the schema, the table and the index, is what makes the page number
  // above hold. Page 3 starts at byte 2 * 4096 = 8192.
  ASSERT_EQ(bytes.size(), 3u * 4096);
  ASSERT_EQ(theirs.size(), 3u * 4096);
  bytes.replace(2 * 4096, 4096, theirs, 2 * 4096, 4096);
  writeAll(path, bytes);
  fs::remove(other);
}

// A database as this game leaves it, written through the store itself.
void makeOurs(const std::string& path, const std::map<std::string, int>& values) {
  // The changes may still be waiting when the loop ends; the store's destruction at the end of the
  // function brings them into the file.
  auto store = PreferenceStore::open(path);
  for (const auto& [key, value] : values) store->setInt(key, value);
}

const std::map<std::string, int> kProgress = {{"PlayerCurrentCoins", 1077}, {"HasCharacter02", 1}, {"FirstPlay", 0}};

// Each case makes a file at the same path and opens the store on it. The store must end up with a
// fresh, working database holding only the values listed in kept, and must leave the original
// under a new name with its bytes unchanged.
TEST_F(PreferenceStoreTest, DatabaseThatIsNotOursIsMovedAsideWithItsLogFilesAndWhatWasOursKept) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;                    // part of the log line
    std::map<std::string, int> kept = {};  // what the fresh database still holds
    bool ownLog = false;                   // the case makes its own -wal; the others get a stale one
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
      {"an index that disagrees with its table", makeIndexThatDisagrees, "integrity check failed"},
      {"empty file", [](const std::string& p) { writeAll(p, ""); }, "empty (0 bytes)"},
      {"another program's table",
       [](const std::string& p) { RawDb(p).exec("CREATE TABLE preferences (name TEXT, data BLOB)"); },
       "unexpected table layout"},
      {"another program's stamp",
       [](const std::string& p) {
         RawDb raw(p);
         raw.exec("PRAGMA application_id = 1234");
         // The table has the right layout and a readable row, so the stamp alone decides here. No
         // value is kept from it.
         raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
         raw.exec("INSERT INTO preferences VALUES ('PlayerCurrentCoins', 0, 5)");
       },
       "another program's database (application id 1234)"},
      {"our table among another program's",
       [](const std::string& p) {
         RawDb raw(p);
         raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
         raw.exec("CREATE TABLE notes (body TEXT)");
       },
       "also holds table notes"},
      {"a later schema",
       [](const std::string& p) {
         // The file is the store's own but for its version number, and still none of its values is
         // carried over.
         makeOurs(p, kProgress);
         RawDb(p).exec("PRAGMA user_version = 2");
       },
       "schema version 2"},
      {"rows this game did not write",
       [](const std::string& p) {
         makeOurs(p, kProgress);
         RawDb raw(p);
         // The value column has no declared type, so SQLite keeps '1077' as text, which does not
         // fit a row of type 0, an int. The second row has a type that is neither 0 nor 1. Both
         // rows are named in the log and left out, while the two good ones are kept.
         raw.exec("UPDATE preferences SET value = '1077' WHERE key = 'PlayerCurrentCoins'");
         raw.exec("INSERT INTO preferences VALUES ('Odd', 7, 1)");
       },
       "2 rows this game did not write (\"Odd\", \"PlayerCurrentCoins\")",
       {{"HasCharacter02", 1}, {"FirstPlay", 0}}},
      // What the file names goes into the log escaped, so the line moves no terminal cursor.
      {"a key of control characters",
       [](const std::string& p) {
         makeOurs(p, kProgress);
         RawDb(p).exec("INSERT INTO preferences VALUES ('Odd' || char(27) || '[2J', 7, 1)");
       },
       "1 row this game did not write (\"Odd\\x1B[2J\")", kProgress},
      {"a table named with control characters",
       [](const std::string& p) {
         RawDb raw(p);
         raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
         raw.exec("CREATE TABLE \"notes\x07\" (body TEXT)");
       },
       "also holds table notes\\x07"},
      {"another database's log",
       [this](const std::string& p) {
         makeOurs(p, kProgress);
         const std::string other = dir.file("other.db");
         RawDb raw(other);  // same page size as ours, as every default database has
         raw.exec("PRAGMA journal_mode = WAL");
         raw.exec("CREATE TABLE notes (body TEXT)");
         raw.exec("INSERT INTO notes VALUES ('not preferences')");
         // Copied while raw is still open, since closing it would fold the log into other.db and
         // delete it. Read together with this log, our database shows the other one's table; the
         // expected values are those in the file without it.
         fs::copy_file(other + "-wal", p + "-wal");
       },
       "no preferences table, only table notes", kProgress, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the copies moved aside in the case before, so the count of three files below
    // belongs to this case alone.
    for (const auto& f : filesStartingWith("prefs.db")) fs::remove(dir.file(f));
    c.make(db);
    if (!c.ownLog) {
      writeAll(db + "-wal", "old log of " + std::string(c.name));
      writeAll(db + "-shm", "old index of " + std::string(c.name));
    }
    const std::string original = readAll(db);
    const std::string originalLog = readAll(db + "-wal");
    Log::instance().clearKept();

    auto store = PreferenceStore::open(db);
    ASSERT_FALSE(store->inMemory());
    EXPECT_TRUE(store->storageNotice().empty());
    for (const auto& [key, value] : kProgress) {
      if (c.kept.count(key)) {
        // The default is -1 because one of the kept values is 0, which a default of 0 could not
        // tell from a missing key.
        EXPECT_EQ(store->getInt(key, -1), value) << key;
      } else {
        EXPECT_FALSE(store->hasKey(key)) << key;
      }
    }
    // The damaged database holds key0 to key1999, so finding this key would mean that rows had
    // been taken out of a file that failed its check.
    EXPECT_FALSE(store->hasKey("key5"));
    store->setInt("PlayerGoldenEggs", 10);

    const auto moved = filesStartingWith("prefs.db.corrupt-");
    // The database, its -shm and its -wal must move under one common name. The first in order is
    // the database, whose name is the beginning of the other two.
    ASSERT_EQ(moved.size(), 3u) << ::testing::PrintToString(moved);
    const std::string base = dir.file(moved[0]);
    // Compared inside EXPECT_TRUE, so a failure does not print whole binary files.
    EXPECT_TRUE(readAll(base) == original);
    EXPECT_TRUE(readAll(base + "-wal") == originalLog);
    // The -shm file is only an index SQLite rebuilds from the log, so it may have been rewritten.
    EXPECT_TRUE(fs::exists(base + "-shm"));
    EXPECT_TRUE(logged({db, base, c.reason})) << ::testing::PrintToString(Log::instance().lines());
    EXPECT_EQ(Log::instance().lines().size(), 1u);
    // One line, whatever SQLite's integrity check or the file's own names hold.
    for (const std::string& line : Log::instance().lines()) EXPECT_EQ(printable(line), line);
    store.reset();

    Log::instance().clearKept();
    // The second opening shows that the fresh file is accepted as the store's own: the values are
    // there and nothing is logged or moved again.
    store = PreferenceStore::open(db);
    EXPECT_EQ(store->getInt("PlayerGoldenEggs"), 10);
    for (const auto& [key, value] : c.kept) EXPECT_EQ(store->getInt(key, -1), value) << key;
    EXPECT_TRUE(Log::instance().lines().empty()) << ::testing::PrintToString(Log::instance().lines());
  }
}

TEST_F(PreferenceStoreTest, DatabaseFromBeforeTheStampIsAdoptedWithEveryValue) {
  {
    // As earlier versions of the game left it, killed with its last values still in the log.
    RawDb old(db);
    old.exec("CREATE TABLE IF NOT EXISTS preferences ( key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    old.exec("PRAGMA journal_mode = WAL");
    old.exec("INSERT INTO preferences VALUES ('PlayerCurrentCoins', 0, 59), ('PlayerBestDistance', 1, 123.5)");
    // Puts the 59 coins into the main file. With automatic checkpoints then switched off, the
    // later update to 1077 goes to the log only, so reading 59 back would mean that the log had
    // been dropped.
    old.exec("PRAGMA wal_checkpoint");
    old.exec("PRAGMA wal_autocheckpoint = 0");
    old.exec("UPDATE preferences SET value = 1077 WHERE key = 'PlayerCurrentCoins'");
    // A float row with a NULL value stands for NaN, which SQLite cannot store as a number.
    old.exec("INSERT INTO preferences VALUES ('HasCharacter02', 0, 1), ('Unreached', 1, NULL)");
    old.keepLog();
  }
  // The header of a WAL file takes 32 bytes, so a longer file holds more than the header.
  ASSERT_GT(fs::file_size(db + "-wal"), 32u);
  ASSERT_EQ(RawDb(db).text("PRAGMA application_id"), "0");

  auto store = PreferenceStore::open(db);
  ASSERT_FALSE(store->inMemory());
  EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 1077);
  EXPECT_EQ(store->getFloat("PlayerBestDistance"), 123.5f);
  EXPECT_EQ(store->getInt("HasCharacter02"), 1);
  EXPECT_TRUE(std::isnan(store->getFloat("Unreached")));
  EXPECT_TRUE(Log::instance().lines().empty()) << Log::instance().lines().front();
  EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
  store->setInt("PlayerCurrentCoins", 1078);
  store.reset();

  const std::string fresh = dir.file("fresh.db");
  PreferenceStore::open(fresh);
  RawDb adopted(db);
  // The stamp is compared with that of a newly made store, so the test needs no copy of the
  // numbers. The check against "0" below rules out that both files are simply unstamped.
  EXPECT_EQ(adopted.text("PRAGMA application_id"), RawDb(fresh).text("PRAGMA application_id"));
  EXPECT_EQ(adopted.text("PRAGMA user_version"), RawDb(fresh).text("PRAGMA user_version"));
  EXPECT_NE(adopted.text("PRAGMA application_id"), "0");
  EXPECT_EQ(adopted.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(PreferenceStore::open(db)->getInt("PlayerCurrentCoins"), 1078);
  EXPECT_TRUE(Log::instance().lines().empty());
}

TEST_F(PreferenceStoreTest, RepeatedDamageKeepsEveryMovedCopy) {
  for (int i = 0; i < 3; ++i) {
    // Each round overwrites the fresh database the last opening left. The openings follow one
    // another closely, so the moved copies need names that differ even when they are made moments
    // apart.
    writeAll(db, "junk number " + std::to_string(i) + std::string(600, 'x'));
    PreferenceStore::open(db);
  }
  std::vector<std::string> contents;
  // The first 13 characters are "junk number " and its digit, enough to tell the copies apart.
  for (const auto& f : filesStartingWith("prefs.db.corrupt-")) contents.push_back(readAll(dir.file(f)).substr(0, 13));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"junk number 0", "junk number 1", "junk number 2"}));
}

TEST_F(PreferenceStoreTest, LogLeftWithoutItsDatabaseIsNotReplayed) {
  {
    auto store = PreferenceStore::open(db);
    store->setInt("Stale", 1);
    // Copied while the store is open, because closing it removes the log. The first change of a
    // store is committed at once, so the copy already holds "Stale".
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
  // The one file moved aside is the orphaned log; there was no database to go with it.
  EXPECT_EQ(filesStartingWith("prefs.db.corrupt-").size(), 1u);
  EXPECT_TRUE(logged({db, "log files"}));
}

TEST_F(PreferenceStoreTest, FolderThatCannotHoldADatabaseFallsBackToMemory) {
  // The store must not make the missing folder itself. It still reports the path it was asked for,
  // and gives the reason both in the log and in its notice.
  const std::string bad = dir.file("no-such-folder/prefs.db");
  auto store = PreferenceStore::open(bad);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->inMemory());
  EXPECT_EQ(store->path(), bad);
  EXPECT_TRUE(logged({bad, "the data folder does not exist", "in memory"}));
  EXPECT_NE(store->storageNotice().find("does not exist"), std::string::npos);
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
  // Both stores are checked before either is written to, so the second can show later that the
  // first one's values did not reach it.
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
    // With this mode set, the COMMIT below does not give the lock back; closing the connection at
    // the end of the block does.
    other.exec("PRAGMA locking_mode = EXCLUSIVE");
    other.exec("BEGIN EXCLUSIVE");
    auto store = PreferenceStore::open(db);
    EXPECT_TRUE(store->inMemory());
    EXPECT_TRUE(logged({db, "locked", "in memory"})) << ::testing::PrintToString(Log::instance().lines());
    // A locked file is healthy and in use, so it must not be treated as damaged and moved from
    // under its user.
    EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
    other.exec("COMMIT");
  }
  EXPECT_EQ(PreferenceStore::open(db)->getInt("PlayerCurrentCoins"), 55);
}

TEST_F(PreferenceStoreTest, WritesRefusedWhileLockedAreHeldAndWrittenOnceFree) {
  auto store = PreferenceStore::open(db);
  store->setInt("Coins", 1);
  store->setFloat("Distance", 4.f);
  RawDb other(db);
  // Runs one spell of refused writes, from the lock to the recovery. In the first call the file
  // holds 1, a flush of 2 is refused, a wipe and then 3 are held in memory, and once the lock is
  // gone the file holds only Coins = 3.
  auto lockedStreak = [&](int coins, const std::string& before) {
    other.exec("BEGIN IMMEDIATE");  // holds the write lock, as a stuck writer would
    const size_t lines = Log::instance().lines().size();
    store->setInt("Coins", coins);
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->inMemory());
    EXPECT_TRUE(logged({db, "could not write \"Coins\"", "locked"}))
        << ::testing::PrintToString(Log::instance().lines());
    EXPECT_NE(store->storageNotice().find("locked"), std::string::npos) << store->storageNotice();
    store->deleteAll();
    store->setInt("Coins", coins + 1);
    EXPECT_EQ(store->getInt("Coins"), coins + 1);  // reads see every change while it is held
    EXPECT_FALSE(store->hasKey("Distance"));
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(other.text("SELECT value FROM preferences WHERE key = 'Coins'"), before);
    EXPECT_EQ(Log::instance().lines().size(), lines + 1);  // one line for the whole streak
    other.exec("COMMIT");

    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(store->storageNotice().empty());
    // The held wipe has to reach the file before the held value: Distance is gone and Coins, set
    // after the wipe, is there.
    EXPECT_EQ(other.text("SELECT group_concat(key) FROM preferences"), "Coins");
    EXPECT_EQ(other.text("SELECT value FROM preferences WHERE key = 'Coins'"), std::to_string(coins + 1));
    EXPECT_TRUE(logged({db, "written again"}));
    // A whole spell adds two lines, one when writing first fails and one when it works again,
    // however many changes came in between.
    EXPECT_EQ(Log::instance().lines().size(), lines + 2);
  };
  lockedStreak(2, "1");
  store->setInt("Coins", 10);
  store->setFloat("Distance", 5.f);
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(other.text("SELECT value FROM preferences WHERE key = 'Distance'"), "5.0");
  lockedStreak(20, "10");  // a new streak is reported again
  EXPECT_EQ(Log::instance().lines().size(), 4u);
}

TEST_F(PreferenceStoreTest, ReadOnlyFolderShowsEveryValueAndTheSessionIsWrittenOnceItCanBe) {
  makeOurs(db, {{"PlayerCurrentCoins", 59}, {"HasCharacter02", 1}});
  {
    RawDb last(db);  // the last session was killed with its latest value in the log only
    last.exec("PRAGMA wal_autocheckpoint = 0");
    // The main file still says 59 and only the log says 1077, so the check below fails if the
    // store reads the file without its log.
    last.exec("UPDATE preferences SET value = 1077 WHERE key = 'PlayerCurrentCoins'");
    last.keepLog();
  }
  // Made before the store, so on any way out of the test the store is destroyed first and the
  // mount goes after it. Mounting needs privileges that a test run may not have, hence the skip.
  ScopedMount readOnly(dir.path(), ScopedMount::ReadOnlyBind);
  if (!readOnly.mounted()) GTEST_SKIP() << "cannot bind-mount a read-only folder here: " << readOnly.error();

  auto store = PreferenceStore::open(db);
  EXPECT_TRUE(store->inMemory());
  EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 1077);
  EXPECT_EQ(store->getInt("HasCharacter02"), 1);
  EXPECT_TRUE(logged({db, "the data folder is read-only", "kept in memory"}))
      << ::testing::PrintToString(Log::instance().lines());
  // The log has to name the read-only folder as the cause, not some file that could not be made
  // there.
  EXPECT_FALSE(logged({"No such file"}));
  EXPECT_NE(store->storageNotice().find("read-only"), std::string::npos) << store->storageNotice();
  store->setInt("PlayerCurrentCoins", 1100);
  store->setInt("HasCharacter03", 1);
  store->setFloat("PlayerBestDistance", 250.5f);
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 1100);
  EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());

  ASSERT_TRUE(readOnly.release());
  // The same store object goes back to the file without being opened again, and writes what the
  // session had held.
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->inMemory());
  EXPECT_TRUE(store->storageNotice().empty());
  store.reset();
  store = PreferenceStore::open(db);
  EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 1100);
  EXPECT_EQ(store->getInt("HasCharacter02"), 1);
  EXPECT_EQ(store->getInt("HasCharacter03"), 1);
  EXPECT_EQ(store->getFloat("PlayerBestDistance"), 250.5f);
}

TEST_F(PreferenceStoreTest, FullDiskLosesNoValueAndTheSessionIsWrittenOnceThereIsRoom) {
  const std::string folder = dir.file("small");
  fs::create_directory(folder);
  ScopedMount disk(folder, ScopedMount::SmallTmpfs);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
  const std::string path = folder + "/prefs.db";
  // The database has to exist before the filler takes the rest of the 1 MiB, since a full disk
  // would have no room to make it.
  makeOurs(path, kProgress);
  const std::string filler = folder + "/filler";
  {
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(4096, 'x');
    // Each block is flushed, so the loop ends at the first one the disk refuses and does not leave
    // the failure to fclose.
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }

  auto store = PreferenceStore::open(path);
  for (const auto& [key, value] : kProgress) EXPECT_EQ(store->getInt(key, -1), value) << key;
  // The disk may still take a frame or two of the log before it refuses.
  int spun = -1;
  // Each turn hands over a new value and forces a write, until one is refused. spun is then the
  // value that was refused and is held in memory only, so finding it in the file at the end shows
  // that the refused write was not lost.
  for (int i = 0; i < 100 && !store->inMemory(); ++i) {
    store->setInt("Spin", spun = i);
    store->flush();
  }
  ASSERT_TRUE(store->inMemory());
  EXPECT_TRUE(logged({path, "the disk is full", "kept in memory"}))
      << ::testing::PrintToString(Log::instance().lines());
  EXPECT_NE(store->storageNotice().find("full"), std::string::npos) << store->storageNotice();
  store->setInt("PlayerCurrentCoins", 1100);
  store->setInt("HasCharacter03", 1);
  // This key was not touched in the session, so it has to stay readable after the store has turned
  // to memory.
  EXPECT_EQ(store->getInt("HasCharacter02"), 1);
  EXPECT_FALSE(store->flush());

  fs::remove(filler);
  EXPECT_TRUE(store->flush());
  store.reset();
  store = PreferenceStore::open(path);
  EXPECT_EQ(store->getInt("PlayerCurrentCoins"), 1100);
  EXPECT_EQ(store->getInt("HasCharacter02"), 1);
  EXPECT_EQ(store->getInt("HasCharacter03"), 1);
  EXPECT_EQ(store->getInt("Spin", -1), spun);
  // The store has to let go of its files before the unmount, which would otherwise find the mount
  // in use.
  store.reset();
  EXPECT_TRUE(disk.release());
}

}  // namespace
}  // namespace egg
