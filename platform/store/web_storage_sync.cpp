#include <emscripten.h>

#include "platform/store/storage_sync.hpp"

namespace egg {

// The page's script (web/shell.html) mounts the data folder in IndexedDB and copies it there,
// one copy at a time, again if more was written meanwhile.
void storageWritten() {
  EM_ASM({
    if (Module.eggspireSyncData) Module.eggspireSyncData();
  });
}

}  // namespace egg
