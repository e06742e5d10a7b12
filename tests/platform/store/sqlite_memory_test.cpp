// Commits in play hand SQLite the same statements and pages each time: once warm, a commit of
// changed values takes nothing from the heap, SQLite's own work included.
#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/heap_counter.hpp"
#include "tests/support/temp_folder.hpp"

namespace egg {
namespace {

TEST(SqliteMemory, CommitsOfChangedValuesAllocateNothingOnceWarm) {
  if (!test::countingHeapAllocations()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
  Log::instance().setEcho(false);
  test::TempFolder data;
  auto store = PreferenceStore::open(data.file("preferences.db"));
  ASSERT_NE(store, nullptr);
  auto commitRound = [&](int i) {
    store->setInt("Coins", i);
    store->setFloat("Best", static_cast<float>(i) * 0.5f);
    return store->flush();
  };
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(commitRound(i));
  const uint64_t before = test::heapAllocations();
  for (int i = 20; i < 120; ++i) ASSERT_TRUE(commitRound(i));
  EXPECT_EQ(test::heapAllocations() - before, 0u) << "over 100 commits";

  // What was committed is what a fresh open reads: recycled memory loses nothing.
  store.reset();
  auto reread = PreferenceStore::open(data.file("preferences.db"));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->getInt("Coins", -1), 119);
  EXPECT_FLOAT_EQ(reread->getFloat("Best", -1.f), 59.5f);
}

}  // namespace
}  // namespace egg
