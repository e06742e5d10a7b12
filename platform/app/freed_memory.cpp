#include "platform/app/freed_memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace egg {

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool keepLargeBlocksReturnable() {
#if defined(__GLIBC__)
  // Left alone, the C library raises this threshold to the size of each large block freed, and
  // later ones of that size land in the heap, where the driver's small blocks pin them.
  const bool threshold = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes)) == 1;
  const bool arenas = mallopt(M_ARENA_MAX, 2) == 1;
  return threshold && arenas;
#else
  return false;
#endif
}

}  // namespace egg
