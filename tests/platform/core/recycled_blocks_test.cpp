#include "platform/core/recycled_blocks.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/heap_counter.hpp"

namespace egg {
namespace {

struct Rounding {
  size_t asked, held;
};

class RecycledBlocksRounding : public ::testing::TestWithParam<Rounding> {};

TEST_P(RecycledBlocksRounding, HoldsTheSizeRoundedUpToAStep) {
  RecycledBlocks blocks;
  void* b = blocks.take(GetParam().asked);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(RecycledBlocks::sizeOf(b), GetParam().held);
  EXPECT_EQ(RecycledBlocks::roundedUp(GetParam().asked), GetParam().held);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u) << "as aligned as malloc's";
  std::memset(b, 0xab, GetParam().held);  // all of it is the caller's
  blocks.give(b);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecycledBlocksRounding,
                         ::testing::Values(Rounding{0, 16}, Rounding{1, 16}, Rounding{16, 16}, Rounding{17, 32},
                                           Rounding{8191, 8192}, Rounding{8192, 8192}, Rounding{8193, 8208},
                                           Rounding{100000, 100000}));

TEST(RecycledBlocks, AGivenBlockServesTheNextOfItsSizeWithoutTheHeap) {
  RecycledBlocks blocks;
  std::vector<void*> taken;
  for (size_t size : {24u, 30u, 500u, 4200u}) taken.push_back(blocks.take(size));
  for (void* b : taken) blocks.give(b);
  const uint64_t before = test::heapAllocations();
  // Same classes in another order: each comes back from the blocks given, not from malloc.
  void* a = blocks.take(4195);
  void* b = blocks.take(20);
  void* c = blocks.take(32);
  void* d = blocks.take(497);
  const uint64_t made = test::heapAllocations() - before;
  EXPECT_EQ(a, taken[3]);
  EXPECT_EQ(d, taken[2]);
  EXPECT_TRUE((b == taken[0] && c == taken[1]) || (b == taken[1] && c == taken[0]));
  if (test::countingHeapAllocations()) EXPECT_EQ(made, 0u);
  for (void* x : {a, b, c, d}) blocks.give(x);
}

TEST(RecycledBlocks, BlocksAboveTheLargestAreNotKept) {
  RecycledBlocks blocks;
  void* big = blocks.take(RecycledBlocks::kLargest + 1);
  blocks.give(big);
  const uint64_t before = test::heapAllocations();
  void* again = blocks.take(RecycledBlocks::kLargest + 1);
  if (test::countingHeapAllocations())
    EXPECT_EQ(test::heapAllocations() - before, 1u) << "a large block comes from the heap";
  blocks.give(again);
}

}  // namespace
}  // namespace egg
