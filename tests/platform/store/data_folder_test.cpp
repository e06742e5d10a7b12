// The data folder's lock: one holder at a time, free again once the holder lets go.
#include "platform/store/data_folder.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace egg
