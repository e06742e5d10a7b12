/* Counts the heap allocations of any program it is preloaded into, from any thread, and writes
 * the count at exit to the file named by HEAP_COUNT_FILE:
 *   HEAP_COUNT_FILE=out.txt LD_PRELOAD=libeggspire_heap_count.so PROGRAM ...
 * Two runs of different lengths give the allocations a frame: (count2 - count1) / (frames2 - frames1). */
#define _GNU_SOURCE
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

static atomic_ullong allocations;

static void heap_entry(void) { atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed); }

#include "heap_entry_points.h"

__attribute__((destructor)) static void report(void) {
  const char* path = getenv("HEAP_COUNT_FILE");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "%llu\n", (unsigned long long)atomic_load(&allocations));
  fclose(f);
}
