#pragma once
#include <cstdint>

namespace egg::test {

// Every heap allocation of the process (malloc, calloc, realloc, the aligned ones, and so
// operator new), from any library and thread, counted by replacing the C allocator's entry
// points in the binary that links this. Sanitizer builds bring their own allocator: there
// nothing is counted and counting() is false.
bool countingHeapAllocations();
uint64_t heapAllocations();

// While fd is not -1, the call stack of each allocation is written there (glibc's backtrace,
// which allocates nothing once warmed up): for finding where the allocations of a frame come from.
void traceHeapAllocations(int fd);

}  // namespace egg::test
