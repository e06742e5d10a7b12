#pragma once
#include <cstddef>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EGG_RECYCLED_BLOCKS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define EGG_RECYCLED_BLOCKS_OFF 1
#endif
#endif

namespace egg {

// Memory for a library that comes and goes in a steady rhythm (Bullet's algorithms, SQLite's
// pages and statements): a block given back is kept by size and handed out again, so a loop
// that has seen its largest moment needs no heap. Blocks above kLargest go back to the heap at
// once. Safe from any thread. Sanitizer builds leave their users on the plain heap, where they
// watch every block (recycledBlocksOn is false there).
//
// Given a slab size, blocks of a size not seen yet are cut from slabs of that size, the first
// taken at once: a loop that meets something new for the first time (a new high of one size)
// then needs no heap either, until the slab is used up and the next is taken.
class RecycledBlocks {
public:
  static constexpr size_t kStep = 16;
  static constexpr size_t kLargest = 8192;

  explicit RecycledBlocks(size_t slabBytes = 0);
  RecycledBlocks(const RecycledBlocks&) = delete;
  RecycledBlocks& operator=(const RecycledBlocks&) = delete;
  // Frees the blocks it keeps; blocks still out must not be given back afterwards.
  ~RecycledBlocks();

  void* take(size_t size);
  void give(void* block);
  // What a block from take() can hold: its size rounded up to a whole step.
  static size_t sizeOf(const void* block);
  static size_t roundedUp(size_t size);
  // Slabs taken from the heap so far, the first included.
  size_t slabsTaken() const;

private:
  struct Slab;
  void* cut(size_t bytes);  // with lock_ held

  static constexpr size_t kClasses = kLargest / kStep;
  mutable std::mutex lock_;
  void* free_[kClasses + 1] = {};
  size_t slabBytes_ = 0;
  Slab* slabs_ = nullptr;  // the newest first
  size_t slabUsed_ = 0;    // of the newest
  size_t slabCount_ = 0;
};

#ifdef EGG_RECYCLED_BLOCKS_OFF
inline constexpr bool recycledBlocksOn = false;
#else
inline constexpr bool recycledBlocksOn = true;
#endif

}  // namespace egg
