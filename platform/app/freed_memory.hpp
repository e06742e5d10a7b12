#pragma once

#include <cstddef>

namespace egg {

// Blocks from this size up get mappings of their own (the C library's own default before it
// starts adapting).
inline constexpr size_t kLargeBlockBytes = 128 * 1024;

// Hands the heap memory freed so far back to the system. Freed memory stays with the process
// otherwise, and a scene load leaves much of it: the parse's document on its worker's heap, the
// old scene's objects on the main one. No effect where the C library keeps no such memory.
void returnFreedMemory();

// Called first thing, before any thread starts: large blocks always get mappings of their own,
// so they go back to the system the moment they are freed instead of pinning heap pages, and
// all threads share two arenas instead of keeping one each for the life of the process.
// False when the allocator in use takes no such settings (a sanitizer's, another C library).
bool keepLargeBlocksReturnable();

}  // namespace egg
