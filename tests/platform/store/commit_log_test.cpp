// The commit log that crash tests read: a value is reported "committed" only once the store has it
// on disk, and a value the store has to hold in memory is only "handed" until it is written.
#include "platform/store/commit_log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/store/preference_store.hpp"
#include "platform/store/record_file.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

using nlohmann::json;

// The log is one object for the whole process, so each test opens it on a file in its own folder
// and closes it afterwards; what stores and record files do in a test body then lands in that
// file.
class CommitLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(CommitLog::instance().open(logPath, &why)) << why;
  }
  void TearDown() override { CommitLog::instance().close(); }

  // Reads the file from the start at each call, while the log may still be open, so a line has to
  // be out of the log's buffers before a test looks. Every line must be one whole JSON value: a
  // cut-off line makes json::parse throw and the test fail.
  std::vector<json> events() const {
    std::vector<json> out;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  // The events of one file, without the file name, to compare whole.
  std::vector<json> eventsOf(const std::string& file) const {
    std::vector<json> out;
    for (json e : events()) {
      if (e.at("file") != file) continue;
      e.erase("file");
      out.push_back(e);
    }
    return out;
  }

  // dir comes first because the initialisers of the two paths below call dir.file(), and members
  // are initialised in order of declaration.
  test::TempFolder dir;
  std::string logPath = dir.file("commits.jsonl");
  std::string db = dir.file("prefs.db");
};

TEST_F(CommitLogTest, EachWriteIsHandedThenCommittedAndAReopenedStoreListsWhatWasCommitted) {
  {
    auto store = PreferenceStore::open(db);
    store->setInt("Coins", 7);
    store->setFloat("Distance", 2.5f);
    store->deleteAll();
    store->setInt("Eggs", 2);
  }
  // The first store is gone by now, so this one reads the file alone. Coins and Distance went with
  // the wipe, which leaves Eggs as the only value in its "opened" line.
  PreferenceStore::open(db);
  const std::vector<json> expected = {
      {{"event", "opened"}, {"values", json::object()}},
      {{"event", "handed"}, {"set", {{"Coins", {{"int", 7}}}}}},
      {{"event", "committed"}, {"clear", false}, {"set", {{"Coins", {{"int", 7}}}}}},
      {{"event", "handed"}, {"set", {{"Distance", {{"float", 2.5}}}}}},
      {{"event", "committed"}, {"clear", false}, {"set", {{"Distance", {{"float", 2.5}}}}}},
      {{"event", "handed"}, {"clear", true}},
      {{"event", "committed"}, {"clear", true}, {"set", json::object()}},
      {{"event", "handed"}, {"set", {{"Eggs", {{"int", 2}}}}}},
      {{"event", "committed"}, {"clear", false}, {"set", {{"Eggs", {{"int", 2}}}}}},
      {{"event", "opened"}, {"values", {{"Eggs", {{"int", 2}}}}}},
  };
  EXPECT_EQ(eventsOf(db), expected);
}

// A value held in memory is not on disk: reporting it committed would let a crash test count a
// value the next launch cannot have.
TEST_F(CommitLogTest, AValueHeldInMemoryIsCommittedOnlyWhenTheFileTakesIt) {
  auto store = PreferenceStore::open(db);
  store->setInt("Coins", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  // Takes the write lock without changing anything, so the store's write is refused until the
  // COMMIT below gives the lock back.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->setInt("Coins", 2);
  ASSERT_TRUE(store->inMemory());
  EXPECT_EQ(eventsOf(db).back(), (json{{"event", "handed"}, {"set", {{"Coins", {{"int", 2}}}}}}));
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  ASSERT_TRUE(store->flush());
  EXPECT_EQ(eventsOf(db).back(), (json{{"event", "committed"}, {"clear", false}, {"set", {{"Coins", {{"int", 2}}}}}}));
}

TEST_F(CommitLogTest, RecordFilesReportTheirPayloadWrittenAndReadBack) {
  const std::string save = dir.file("save.dat");
  std::vector<uint8_t> payload;
  EXPECT_EQ(readRecordFile(save, 5, payload, nullptr), RecordReadResult::Missing);
  // The zero and the 0xff check the record's hex text: two lowercase digits for each byte, and no
  // stop at a zero byte, so 2a 00 ff becomes "2a00ff".
  ASSERT_TRUE(writeRecordFile(save, 5, {0x2a, 0x00, 0xff}, nullptr));
  ASSERT_EQ(readRecordFile(save, 5, payload, nullptr), RecordReadResult::Ok);
  // A failed write is handed and never committed.
  ASSERT_FALSE(writeRecordFile(dir.file("no-such-folder/save.dat"), 5, {1}, nullptr));
  const std::vector<json> expected = {
      {{"event", "read"}, {"record", nullptr}, {"result", "file does not exist"}},
      {{"event", "handed"}, {"record", "2a00ff"}},
      {{"event", "committed"}, {"record", "2a00ff"}},
      {{"event", "read"}, {"record", "2a00ff"}, {"result", "ok"}},
  };
  EXPECT_EQ(eventsOf(save), expected);
  EXPECT_EQ(eventsOf(dir.file("no-such-folder/save.dat")),
            (std::vector<json>{{{"event", "handed"}, {"record", "01"}}}));
}

TEST_F(CommitLogTest, AClosedLogTakesNoLine) {
  // The temporary store is destroyed at the end of the statement, so it has written its lines
  // before they are counted.
  PreferenceStore::open(db)->setInt("Coins", 3);
  const size_t lines = events().size();
  // TearDown closes the log again, so a second close() has to do no harm.
  CommitLog::instance().close();
  EXPECT_FALSE(CommitLog::instance().enabled());
  PreferenceStore::open(db)->setInt("Coins", 4);
  EXPECT_EQ(events().size(), lines);
  std::string why;
  EXPECT_FALSE(CommitLog::instance().open(dir.file("missing/commits.jsonl"), &why));
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

}  // namespace
}  // namespace egg
