#include "platform/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EGG_BULLET_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define EGG_BULLET_ON_HEAP 1
#endif
#endif

namespace egg::physics_detail {

#ifndef EGG_BULLET_ON_HEAP
namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = 512;  // blocks up to 8 KB are kept; larger ones go back at once
constexpr size_t kUnkept = SIZE_MAX;

// Before each block: its size class. Sixteen bytes keep the block as aligned as malloc's.
struct alignas(16) Header {
  size_t sizeClass;
};

struct Blocks {
  std::mutex lock;
  void* free[kClasses + 1] = {};
};

Blocks& blocks() {
  static Blocks* b = new Blocks;  // never freed: Bullet objects may outlive any static
  return *b;
}

void* take(size_t size) {
  const size_t c = size == 0 ? 1 : (size + kStep - 1) / kStep;
  if (c > kClasses) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    h->sizeClass = kUnkept;
    return h + 1;
  }
  Blocks& b = blocks();
  {
    std::lock_guard<std::mutex> hold(b.lock);
    if (void* block = b.free[c]) {
      b.free[c] = *static_cast<void**>(block);
      return block;
    }
  }
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + c * kStep));
  if (!h) return nullptr;
  h->sizeClass = c;
  return h + 1;
}

void give(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  if (h->sizeClass == kUnkept) {
    std::free(h);
    return;
  }
  Blocks& b = blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  *static_cast<void**>(block) = b.free[h->sizeClass];
  b.free[h->sizeClass] = block;
}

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
