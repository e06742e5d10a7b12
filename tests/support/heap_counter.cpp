/*
 * Replaces the C allocator's entry points with versions that call counted() and then forward to
 * glibc. One atomic total is shared by all threads, and a stack trace is written as well while a
 * descriptor is set. Under the address or thread sanitizer the replacements are compiled out and
 * the total stays 0.
 */
#include "tests/support/heap_counter.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EGGSPIRE_HEAP_COUNTER 0
#else
#define EGGSPIRE_HEAP_COUNTER 1
#endif

namespace egg::test {
namespace {

std::atomic<uint64_t> allocations{0};
std::atomic<int> traceFd{-1};
// Set while this thread writes a trace: an allocation made meanwhile is still counted but starts
// no trace of its own, which would recurse.
thread_local bool tracing = false;

void counted() {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const int fd = traceFd.load(std::memory_order_relaxed);
  if (fd < 0 || tracing) return;
  tracing = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  // Skips the two innermost frames, leaving at most 22 of the 24.
  backtrace_symbols_fd(frames + 2, n - 2, fd);
  constexpr char kEnd[] = "--\n";
  [[maybe_unused]] const auto wrote = ::write(fd, kEnd, sizeof kEnd - 1);
  tracing = false;
}

}  // namespace

bool countingHeapAllocations() { return EGGSPIRE_HEAP_COUNTER != 0; }
uint64_t heapAllocations() { return allocations.load(std::memory_order_relaxed); }

void traceHeapAllocations(int fd) {
  if (fd >= 0) {
    // backtrace() loads its unwinder on first use, which allocates: not while tracing.
    void* warm[2];
    backtrace(warm, 2);
  }
  // Stored only after the warm-up, so the unwinder's own allocations are not traced through this
  // descriptor.
  traceFd.store(fd, std::memory_order_relaxed);
}

}  // namespace egg::test

#if EGGSPIRE_HEAP_COUNTER
// glibc's own entry points, which these forward to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  egg::test::counted();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  egg::test::counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  // Each call counts, even when the block is resized in place.
  egg::test::counted();
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  egg::test::counted();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  egg::test::counted();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  // Errors are returned, not set in errno. With 8-byte pointers, 24 passes the first test, but 24
  // & 23 is 16, so it is refused uncounted.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  egg::test::counted();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) {
  egg::test::counted();
  return __libc_valloc(n);
}
void* pvalloc(size_t n) {
  egg::test::counted();
  return __libc_pvalloc(n);
}
// Frees are not counted, so the total never falls.
void free(void* p) { __libc_free(p); }
}
#endif
