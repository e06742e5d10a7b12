#include "platform/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include "platform/core/recycled_blocks.hpp"

namespace egg::physics_detail {

#ifndef EGG_RECYCLED_BLOCKS_OFF
namespace {

RecycledBlocks& blocks() {
  static auto* b = new RecycledBlocks;  // never freed: Bullet objects may outlive any static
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
