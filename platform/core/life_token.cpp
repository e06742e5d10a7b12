/*
 * Makes life tokens whose char and reference counts share one small block from a process-wide free
 * list. allocate_shared rebinds BlockAllocator to its own node type; takeBlock serves that request
 * if it fits, and giveBlock takes the block back once the last owner and the last weak view are
 * gone. One mutex guards the list.
 */
#include "platform/core/life_token.hpp"

#include <cstddef>
#include <mutex>
#include <new>

namespace egg {

namespace {

// Must have room for the free list's link and stay a multiple of the strictest ordinary alignment,
// because blocks lie back to back in a chunk.
constexpr size_t kBlockSize = 32;
constexpr size_t kBlocksAChunk = 256;

// Never freed: a token may be released by a static destroyed after any other.
struct BlockList {
  std::mutex lock;
  void* free = nullptr;
};

BlockList& blocks() {
  static BlockList* list = new BlockList;
  return *list;
}

void* takeBlock() {
  BlockList& b = blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  if (!b.free) {
    // Chunks stay for the process's life; the free list links their blocks.
    auto* chunk = static_cast<std::byte*>(::operator new(kBlockSize* kBlocksAChunk));
    for (size_t i = 0; i < kBlocksAChunk; ++i) {
      void* block = chunk + i * kBlockSize;
      *static_cast<void**>(block) = b.free;
      b.free = block;
    }
  }
  void* block = b.free;
  b.free = *static_cast<void**>(block);
  return block;
}

void giveBlock(void* block) {
  BlockList& b = blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  *static_cast<void**>(block) = b.free;
  b.free = block;
}

template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) {}  // NOLINT: rebinding is implicit
  T* allocate(size_t n) {
    if (n * sizeof(T) <= kBlockSize && alignof(T) <= alignof(std::max_align_t)) return static_cast<T*>(takeBlock());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    // This test must match the one in allocate, or a block would go back to the wrong source.
    if (n * sizeof(T) <= kBlockSize && alignof(T) <= alignof(std::max_align_t))
      giveBlock(p);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace

LifeToken newLifeToken() { return std::allocate_shared<char>(BlockAllocator<char>{}, 0); }

}  // namespace egg
