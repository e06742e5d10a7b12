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

}  // namespace egg
