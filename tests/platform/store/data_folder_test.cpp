// The data folder's lock: one holder at a time, free again once the holder lets go; the folders
// the game makes for itself.
#include "platform/store/data_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

TEST(DataFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  test::TempFolder data;
  std::string error;
  auto first = DataFolderLock::take(data.path(), &error);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->held());
  EXPECT_EQ(error, "");

  for (int attempt = 0; attempt < 2; ++attempt) {
    auto second = DataFolderLock::take(data.path(), &error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, "another copy of Eggspire is using " + data.path());
  }

  first.reset();
  error.clear();
  auto third = DataFolderLock::take(data.path(), &error);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->held());
  EXPECT_EQ(error, "");
}

TEST(DataFolderLock, AFolderThatTakesNoLockFileIsLeftUnlockedWithoutAnError) {
  // As on a read-only folder, where no copy can write coins over another's.
  test::TempFolder data;
  std::filesystem::create_directory(data.file("eggspire.lock"));
  std::string error;
  auto lock = DataFolderLock::take(data.path(), &error);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(lock->held());
  EXPECT_EQ(error, "");
  EXPECT_TRUE(DataFolderLock::take(data.path(), &error));
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Under the usual umask a new folder would be readable by every user of the machine; the game's
// own (as the log's ~/.local/state/eggspire) are made for their owner only, every missing level.
TEST(EnsureFolder, MakesEachMissingLevelForItsOwnerOnlyAndLeavesTheRestAlone) {
  test::TempFolder home;
  ::chmod(home.path().c_str(), 0755);
  const mode_t umaskWas = ::umask(022);
  std::string error;
  const bool made = ensureFolder(home.file(".local/state/eggspire"), &error);
  const bool again = ensureFolder(home.file(".local/state/eggspire/"), &error);
  ::umask(umaskWas);
  ASSERT_TRUE(made) << error;
  EXPECT_TRUE(again) << error;
  for (const char* level : {".local", ".local/state", ".local/state/eggspire"})
    EXPECT_EQ(modeOf(home.file(level)), 0700u) << level;
  EXPECT_EQ(modeOf(home.path()), 0755u) << "a folder that was there keeps its mode";
}

}  // namespace
}  // namespace egg
