// The save file: written at quit beside the old one and renamed over it, read back only when
// it holds exactly one player record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/player/coin_counter.hpp"
#include "game/services/save_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/store/record_file.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// Runs the real game scene through a harness and checks the save file by setting the static coin
// count, saving or quitting, overwriting the count and loading again. The value each test puts in
// before a load differs from the one in the file, so what remains afterwards tells whether the
// load took effect. Outcomes are also read from the kept log lines, which the helper here searches
// for a substring. The log is one shared instance, so a test that expects a message to be absent
// clears the kept lines first.
bool logged(const std::string& text) {
  for (auto& l : Log::instance().lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(SaveManager, QuitWritesTheCoinCountAndLoadReadsItBack) {
  GameHarness h;
  h.start().frames(1);
  CoinCounter::coinCount = 1234;
  h.run->quit();
  EXPECT_TRUE(logged("Game Data Saved"));
  EXPECT_TRUE(logged("Game was closed"));
  auto& sm = h.one<SaveManager>();
  // With the live count wiped, 1234 can only come back from the file.
  CoinCounter::coinCount = 0;
  // 7 matches neither the saved count nor the wiped one, so a preference written by Load would
  // show.
  h.run->session().prefs().setInt("PlayerCurrentCoins", 7);
  sm.Load();
  EXPECT_EQ(CoinCounter::coinCount, 1234);
  EXPECT_TRUE(logged("Game Data Loaded"));
  EXPECT_EQ(h.run->session().prefs().getInt("PlayerCurrentCoins"), 7) << "Load writes no preference";
}

// A phone often ends an app in the background without a quit: going there saves the file, and the
// store writes what it holds.
TEST(SaveManager, GoingToTheBackgroundSavesWithoutQuitting) {
  GameHarness h;
  h.start().frames(1);
  const std::string file = h.data.file("playerInfo.dat");
  // With any earlier file gone, the existence check below can only be met by a write made on the
  // way to the background.
  std::filesystem::remove(file);
  CoinCounter::coinCount = 321;
  h.engine().sendToBackground();
  EXPECT_FALSE(h.engine().app.quitRequested);
  EXPECT_FALSE(h.engine().quitHooksRan());
  ASSERT_TRUE(std::filesystem::exists(file));
  CoinCounter::coinCount = 0;
  h.one<SaveManager>().Load();
  EXPECT_EQ(CoinCounter::coinCount, 321);
}

TEST(SaveManager, LoadWithoutAFileDoesNothing) {
  GameHarness h;
  h.start().frames(1);
  CoinCounter::coinCount = 5;
  Log::instance().clearKept();
  h.one<SaveManager>().Load();
  EXPECT_EQ(CoinCounter::coinCount, 5);
  // A missing file is silent, while one that exists but cannot be read is reported.
  EXPECT_TRUE(Log::instance().lines().empty());
}

TEST(SaveManager, DamagedOrForeignFilesLeaveTheCountAlone) {
  GameHarness h;
  h.start().frames(1);
  auto& sm = h.one<SaveManager>();
  CoinCounter::coinCount = 99;
  sm.Save();
  std::ifstream in(sm.savePath(), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(good.empty());
  std::string flipped = good;
  // Changes one bit in the first byte after the header; the length and the header stay as they
  // were written.
  flipped[kRecordHeaderSize] ^= 0x40;
  std::string wrongType = good;
  wrongType[6] ^= 0x01;
  // The last entry is an empty file. It exists, so it has to be reported, unlike a missing one.
  const std::string damaged[] = {
      good.substr(0, 5), good.substr(0, good.size() - 1), "not a save file at all", flipped, wrongType, std::string()};
  for (const auto& bytes : damaged) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // Load opens the file.
    std::ofstream(sm.savePath(), std::ios::binary | std::ios::trunc) << bytes;
    CoinCounter::coinCount = 42;
    Log::instance().clearKept();
    sm.Load();
    EXPECT_EQ(CoinCounter::coinCount, 42) << bytes.size();
    EXPECT_TRUE(logged("Game Data not loaded")) << bytes.size();
    EXPECT_FALSE(logged("Game Data Loaded"));
  }
}

TEST(SaveManager, AFifoOrAFolderInPlaceOfTheSaveIsReportedAndIgnored) {
  GameHarness h;
  h.start().frames(1);
  auto& sm = h.one<SaveManager>();
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      // Opened as a file, a FIFO would hold the load until something wrote to it.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The path must be free: mkfifo fails on an existing name, and the second pass finds the FIFO
    // of the first.
    std::filesystem::remove_all(sm.savePath());
    c.make(sm.savePath());
    CoinCounter::coinCount = 42;
    Log::instance().clearKept();
    sm.Load();
    EXPECT_EQ(CoinCounter::coinCount, 42);
    EXPECT_TRUE(logged("Game Data not loaded: " + sm.savePath() + ": not a regular file: " + c.what));
    EXPECT_FALSE(logged("Game Data Loaded"));
  }
}

TEST(SaveManager, SecondManagerRemovesItselfAndOnlyTheFirstSaves) {
  GameHarness h;
  h.start().frames(1);
  auto& first = h.one<SaveManager>();
  ObjectRef extra = &h.scene().createObject("SecondSaveManager");
  extra->addComponent<SaveManager>();
  h.frames(2);
  EXPECT_FALSE(extra) << "the second manager's object is gone";
  EXPECT_EQ(SaveManager::manager.get(), &first);
  EXPECT_TRUE(first.gameObject().survivesSceneLoad());
  Log::instance().clearKept();
  h.run->quit();
  int saves = 0;
  // Counted by exact match, because logged() could not tell one save from two.
  for (auto& l : Log::instance().lines()) saves += l == "Game Data Saved";
  EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace egg
