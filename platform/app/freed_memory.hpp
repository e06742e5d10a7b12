#pragma once

namespace egg {

// Hands the heap memory freed so far back to the system. Freed memory stays with the process
// otherwise, and a scene load leaves much of it: the parse's document on its worker's heap, the
// old scene's objects on the main one. No effect where the C library keeps no such memory.
void returnFreedMemory();

}  // namespace egg
