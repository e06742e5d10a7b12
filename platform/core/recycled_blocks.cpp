#include "platform/core/recycled_blocks.hpp"

#include <cstdlib>

namespace egg {
namespace {

// Before each block: what it holds. Sixteen bytes keep the block as aligned as malloc's.
struct alignas(16) Header {
  size_t bytes;
};

}  // namespace

RecycledBlocks::~RecycledBlocks() {
  for (void*& head : free_)
    while (void* block = head) {
      head = *static_cast<void**>(block);
      std::free(static_cast<Header*>(block) - 1);
    }
}

size_t RecycledBlocks::roundedUp(size_t size) {
  if (size == 0) return kStep;
  return (size + kStep - 1) / kStep * kStep;
}

size_t RecycledBlocks::sizeOf(const void* block) { return (static_cast<const Header*>(block) - 1)->bytes; }

void* RecycledBlocks::take(size_t size) {
  const size_t bytes = roundedUp(size);
  if (bytes <= kLargest) {
    std::lock_guard<std::mutex> hold(lock_);
    void*& head = free_[bytes / kStep];
    if (void* block = head) {
      head = *static_cast<void**>(block);
      return block;
    }
  }
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
  if (!h) return nullptr;
  h->bytes = bytes;
  return h + 1;
}

void RecycledBlocks::give(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  if (h->bytes > kLargest) {
    std::free(h);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  void*& head = free_[h->bytes / kStep];
  *static_cast<void**>(block) = head;
  head = block;
}

}  // namespace egg
