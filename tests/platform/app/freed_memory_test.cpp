// Large blocks keep their own mappings however many have been freed before, so freeing one
// always hands its memory back.
#include "platform/app/freed_memory.hpp"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace egg {
namespace {

size_t mappedBytes() { return mallinfo2().hblkhd; }

TEST(LargeBlocks, EachOneFreedGoesBackEvenAfterOthersOfItsSize) {
  if (!keepLargeBlocksReturnable()) GTEST_SKIP() << "the allocator in use takes no such settings";
  // Left adaptive, the first free raises the threshold past this size and the second block
  // would come from the heap.
  const size_t size = 4 * kLargeBlockBytes;
  for (int round = 0; round < 3; ++round) {
    const size_t before = mappedBytes();
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    EXPECT_GE(mappedBytes(), before + size) << "round " << round << ": the block is not a mapping of its own";
    std::free(block);
    EXPECT_EQ(mappedBytes(), before) << "round " << round << ": the freed block stayed";
  }
}

}  // namespace
}  // namespace egg
#endif
