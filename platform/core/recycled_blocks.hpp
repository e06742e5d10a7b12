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
class RecycledBlocks {
public:
  static constexpr size_t kStep = 16;
  static constexpr size_t kLargest = 8192;

  RecycledBlocks() = default;
  RecycledBlocks(const RecycledBlocks&) = delete;
  RecycledBlocks& operator=(const RecycledBlocks&) = delete;
  // Frees the blocks it keeps; blocks still out must not be given back afterwards.
  ~RecycledBlocks();

  void* take(size_t size);
  void give(void* block);
  // What a block from take() can hold: its size rounded up to a whole step.
  static size_t sizeOf(const void* block);
  static size_t roundedUp(size_t size);

private:
  static constexpr size_t kClasses = kLargest / kStep;
  std::mutex lock_;
  void* free_[kClasses + 1] = {};
};

#ifdef EGG_RECYCLED_BLOCKS_OFF
inline constexpr bool recycledBlocksOn = false;
#else
inline constexpr bool recycledBlocksOn = true;
#endif

}  // namespace egg
