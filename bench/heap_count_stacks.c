/* Records the call stack of every heap allocation a program makes between two moments of its run,
 * from any thread, and writes each distinct stack with its count at exit, each frame as a library
 * and an offset in it (for addr2line):
 *   HEAP_STACKS_FILE=out.txt HEAP_STACKS_FROM=6 HEAP_STACKS_TO=14 LD_PRELOAD=libeggspire_heap_stacks.so PROGRAM ...
 * The seconds count from the program's first allocation; bench/heap_stacks.py sums the file up. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kDepth = 40, kSlots = 65536 };

struct stack {
  unsigned long long hash;
  long count;
  int depth;
  void* pc[kDepth];
};

static struct stack stacks[kSlots];
static atomic_flag busyTable = ATOMIC_FLAG_INIT;
static _Thread_local int inside; /* backtrace() itself may allocate */
static double start = -1, from, to;
static atomic_long recorded;

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void heap_entry(void) {
  if (inside) return;
  inside = 1;
  if (start < 0) {
    const char* f = getenv("HEAP_STACKS_FROM");
    const char* t = getenv("HEAP_STACKS_TO");
    from = f ? atof(f) : 5;
    to = t ? atof(t) : 10;
    start = now();
  }
  const double at = now() - start;
  if (at >= from && at < to) {
    void* pc[kDepth];
    const int n = backtrace(pc, kDepth);
    unsigned long long h = 1469598103934665603ull;
    for (int i = 2; i < n; ++i) h = (h ^ (unsigned long long)(size_t)pc[i]) * 1099511628211ull;
    atomic_fetch_add(&recorded, 1);
    while (atomic_flag_test_and_set(&busyTable)) {
    }
    for (unsigned k = 0; k < kSlots; ++k) {
      struct stack* s = &stacks[(h + k) % kSlots];
      if (s->count == 0) {
        s->hash = h;
        s->depth = n;
        memcpy(s->pc, pc, sizeof(void*) * (size_t)n);
        s->count = 1;
        break;
      }
      if (s->hash == h) {
        ++s->count;
        break;
      }
    }
    atomic_flag_clear(&busyTable);
  }
  inside = 0;
}

#include "floor/heap_entry_points.h"

__attribute__((destructor)) static void report(void) {
  inside = 1;
  const char* path = getenv("HEAP_STACKS_FILE");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "allocations %ld from %g s to %g s\n", (long)atomic_load(&recorded), from, to);
  for (unsigned i = 0; i < kSlots; ++i) {
    const struct stack* s = &stacks[i];
    if (!s->count) continue;
    fprintf(f, "%ld", s->count);
    /* The first two frames are heap_entry() and the allocator's entry point. */
    for (int k = 2; k < s->depth; ++k) {
      Dl_info d;
      if (dladdr(s->pc[k], &d) && d.dli_fname) {
        const char* name = strrchr(d.dli_fname, '/');
        /* A return address: the call is the byte before it. */
        fprintf(f, " %s+0x%lx", name ? name + 1 : d.dli_fname,
                (unsigned long)((char*)s->pc[k] - (char*)d.dli_fbase) - 1);
      } else {
        fprintf(f, " ?%p", s->pc[k]);
      }
    }
    fputc('\n', f);
  }
  fclose(f);
}
