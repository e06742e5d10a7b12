#include "platform/store/storage_sync.hpp"

namespace egg {

// A desktop's files are durable once written and synced.
void storageWritten() {}

}  // namespace egg
