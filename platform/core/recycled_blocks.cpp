#include "platform/core/recycled_blocks.hpp"

#include <cstdlib>

namespace egg {
namespace {

// Before each block: what it holds, and whether a slab holds it (freed with its slab, not alone).
// Sixteen bytes keep the block as aligned as malloc's.
struct alignas(16) Header {
  size_t bytes;
  size_t inSlab;
};

}  // namespace

struct alignas(16) RecycledBlocks::Slab {
  Slab* next;
};

RecycledBlocks::RecycledBlocks(size_t slabBytes) : slabBytes_(slabBytes) {
  if (slabBytes_ < sizeof(Header) + kLargest) slabBytes_ = 0;  // too small to serve every size
  if (slabBytes_ == 0) return;
  slabs_ = static_cast<Slab*>(std::malloc(sizeof(Slab) + slabBytes_));
  if (slabs_) {
    slabs_->next = nullptr;
    slabCount_ = 1;
  }
}

RecycledBlocks::~RecycledBlocks() {
  for (void*& head : free_)
    while (void* block = head) {
      head = *static_cast<void**>(block);
      Header* h = static_cast<Header*>(block) - 1;
      if (!h->inSlab) std::free(h);
    }
  while (Slab* s = slabs_) {
    slabs_ = s->next;
    std::free(s);
  }
}

size_t RecycledBlocks::slabsTaken() const {
  std::lock_guard<std::mutex> hold(lock_);
  return slabCount_;
}

void* RecycledBlocks::cut(size_t bytes) {
  const size_t need = sizeof(Header) + bytes;
  if (!slabs_ || slabUsed_ + need > slabBytes_) {
    // The rest of a used-up slab stays unused: at most one block's worth.
    auto* s = static_cast<Slab*>(std::malloc(sizeof(Slab) + slabBytes_));
    if (!s) return nullptr;
    s->next = slabs_;
    slabs_ = s;
    slabUsed_ = 0;
    ++slabCount_;
  }
  auto* h = reinterpret_cast<Header*>(reinterpret_cast<char*>(slabs_ + 1) + slabUsed_);
  slabUsed_ += need;
  h->bytes = bytes;
  h->inSlab = 1;
  return h + 1;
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
    if (slabBytes_) return cut(bytes);
  }
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
  if (!h) return nullptr;
  h->bytes = bytes;
  h->inSlab = 0;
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
