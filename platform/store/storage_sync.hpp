#pragma once

namespace egg {

// Called after each acknowledged write to the data folder (a committed preference, a replaced
// save file). Where the folder lives in memory and is copied to lasting storage (a browser's),
// this starts the copy; on a desktop the write itself was durable and nothing happens.
void storageWritten();

}  // namespace egg
