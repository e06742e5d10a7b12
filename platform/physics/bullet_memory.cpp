#include "platform/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include "platform/core/recycled_blocks.hpp"

namespace egg::physics_detail {

#ifndef EGG_RECYCLED_BLOCKS_OFF
namespace {

// Blocks of a size not held before (pair caches and compound children of pieces met for the first
// time) are cut from this: about 1.7 times what a quarter hour of play has Bullet take at start
// and at its most. A slab's pages are only resident once blocks are cut from them.
constexpr size_t kSlabBytes = 512 * 1024;

RecycledBlocks& blocks() {
  static auto* b = new RecycledBlocks(kSlabBytes);  // never freed: Bullet objects may outlive any static
  return *b;
}

void* take(size_t size) { return blocks().take(size); }
void give(void* block) { blocks().give(block); }

const bool installed = [] {
  btAlignedAllocSetCustom(take, give);
  return true;
}();

}  // namespace

void useRecycledBulletMemory() { (void)installed; }
#else
void useRecycledBulletMemory() {}
#endif

}  // namespace egg::physics_detail
