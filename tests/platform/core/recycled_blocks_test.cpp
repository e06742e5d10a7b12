/*
 * Checks a block allocator that rounds sizes up to 16-byte steps and hands returned blocks out
 * again. Tests take blocks, give them back and compare both the pointers and the number of heap
 * allocations in between. Built with a slab size, the allocator cuts new blocks from slabs instead
 * of asking the heap for each one. The allocation counts are checked only when the counting
 * support reports that it is active.
 */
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

// Sizes go up to the next multiple of 16: 17 becomes 32 and 8193 becomes 8208, while 100000 is
// already 6250 * 16. A request for 0 still gets a 16-byte block.
INSTANTIATE_TEST_SUITE_P(Sizes, RecycledBlocksRounding,
                         ::testing::Values(Rounding{0, 16}, Rounding{1, 16}, Rounding{16, 16}, Rounding{17, 32},
                                           Rounding{8191, 8192}, Rounding{8192, 8192}, Rounding{8193, 8208},
                                           Rounding{100000, 100000}));

TEST(RecycledBlocks, AGivenBlockServesTheNextOfItsSizeWithoutTheHeap) {
  RecycledBlocks blocks;
  std::vector<void*> taken;
  // These round to 32, 32, 512 and 4208, so the later requests for 4195, 20, 32 and 497 fall into
  // the same four places.
  for (size_t size : {24u, 30u, 500u, 4200u}) taken.push_back(blocks.take(size));
  for (void* b : taken) blocks.give(b);
  const uint64_t before = test::heapAllocations();
  // Same classes in another order: each comes back from the blocks given, not from malloc.
  void* a = blocks.take(4195);
  void* b = blocks.take(20);
  void* c = blocks.take(32);
  void* d = blocks.take(497);
  // The count is read before the expectations, so that nothing they allocate is included.
  const uint64_t made = test::heapAllocations() - before;
  EXPECT_EQ(a, taken[3]);
  EXPECT_EQ(d, taken[2]);
  // Both blocks hold 32 bytes, so either may come back first; the test leaves the order within a
  // size open.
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

// Blocks cut from a slab are carried whole and keep their size class once given back.
TEST(RecycledBlocksSlab, SizesNotHeldYetAreCutFromTheSlabWithoutTheHeap) {
  RecycledBlocks blocks(64 * 1024);
  ASSERT_EQ(blocks.slabsTaken(), 1u) << "the first slab is taken when the blocks are made";
  std::vector<void*> taken;
  // Reserved before the count starts, since growth of the vector would otherwise show up as heap
  // allocations.
  taken.reserve(8);
  const uint64_t before = test::heapAllocations();
  for (size_t size : {1u, 24u, 100u, 500u, 4200u, 8192u}) {
    void* b = blocks.take(size);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(RecycledBlocks::sizeOf(b), RecycledBlocks::roundedUp(size));
    std::memset(b, 0xcd, RecycledBlocks::sizeOf(b));  // blocks side by side must not overlap
    taken.push_back(b);
  }
  if (test::countingHeapAllocations()) EXPECT_EQ(test::heapAllocations() - before, 0u);
  for (size_t i = 0; i + 1 < taken.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char*>(taken[i])[0], 0xcd) << "block " << i << " overwritten by the next";
  for (void* b : taken) blocks.give(b);
  // Given back, each serves its size again rather than the slab's rest.
  void* again = blocks.take(500);
  EXPECT_EQ(again, taken[3]);
  blocks.give(again);
  EXPECT_EQ(blocks.slabsTaken(), 1u);
}

TEST(RecycledBlocksSlab, AUsedUpSlabIsFollowedByOneMoreForManyBlocks) {
  constexpr size_t kSlab = 16 * 1024;
  RecycledBlocks blocks(kSlab);
  std::vector<void*> taken;
  taken.reserve(40);
  // Counting starts after the first slab was taken, hence two allocations but three slabs. A 16 KB
  // slab holds at most 15 blocks of 1 KB plus header, so two slabs serve at most 30 of the 40.
  const uint64_t before = test::heapAllocations();
  // Three slabs' worth of 1 KB blocks (each with its header) ask the heap for two more slabs.
  for (int i = 0; i < 40; ++i) taken.push_back(blocks.take(1024));
  if (test::countingHeapAllocations()) EXPECT_EQ(test::heapAllocations() - before, 2u);
  EXPECT_EQ(blocks.slabsTaken(), 3u);
  for (void* b : taken) blocks.give(b);
}

TEST(RecycledBlocksSlab, LargeBlocksStillComeFromTheHeap) {
  RecycledBlocks blocks(64 * 1024);
  const uint64_t before = test::heapAllocations();
  void* big = blocks.take(RecycledBlocks::kLargest + 1);
  if (test::countingHeapAllocations()) EXPECT_EQ(test::heapAllocations() - before, 1u);
  blocks.give(big);
  // The large block must bypass the slab: one heap allocation for the block itself, and no further
  // slab.
  EXPECT_EQ(blocks.slabsTaken(), 1u);
}

}  // namespace
}  // namespace egg
