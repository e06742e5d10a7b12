#include "platform/store/sqlite_memory.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "platform/core/recycled_blocks.hpp"

namespace egg::store_detail {

#ifndef EGG_RECYCLED_BLOCKS_OFF
namespace {

RecycledBlocks& blocks() {
  static auto* b = new RecycledBlocks;  // never freed: SQLite may free after any static is gone
  return *b;
}

void* take(int size) { return size <= 0 ? nullptr : blocks().take(static_cast<size_t>(size)); }
void give(void* block) { blocks().give(block); }
int sizeOf(void* block) { return block ? static_cast<int>(RecycledBlocks::sizeOf(block)) : 0; }
int roundUp(int size) { return static_cast<int>(RecycledBlocks::roundedUp(static_cast<size_t>(size))); }

void* retake(void* block, int size) {
  if (!block) return take(size);
  if (size <= 0) {
    give(block);
    return nullptr;
  }
  const size_t held = RecycledBlocks::sizeOf(block);
  if (RecycledBlocks::roundedUp(static_cast<size_t>(size)) == held) return block;
  void* moved = take(size);
  if (!moved) return nullptr;  // SQLite keeps the old block on failure
  std::memcpy(moved, block, std::min(held, static_cast<size_t>(size)));
  give(block);
  return moved;
}

int noInit(void*) { return SQLITE_OK; }
void noShutdown(void*) {}

const bool installed = [] {
  static const sqlite3_mem_methods methods{take, give, retake, sizeOf, roundUp, noInit, noShutdown, nullptr};
  // Refused (SQLITE_MISUSE) only once SQLite is initialised, and then it keeps its own heap.
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}();

}  // namespace

void useRecycledSqliteMemory() { (void)installed; }
#else
void useRecycledSqliteMemory() {}
#endif

}  // namespace egg::store_detail
