/* The C library's allocation entry points, each calling heap_entry() first: include once in a
 * preload library, after defining `static void heap_entry(void)`. */
#ifndef EGGSPIRE_HEAP_ENTRY_POINTS_H
#define EGGSPIRE_HEAP_ENTRY_POINTS_H
#include <errno.h>
#include <stddef.h>

/* glibc exports its allocator under these names as well as the usual ones. Forwarding to them
   keeps the wrappers below from calling themselves, and needs no dlsym() lookup, which may
   allocate. */
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

void* malloc(size_t n) {
  heap_entry();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  heap_entry();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  heap_entry();
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  heap_entry();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  heap_entry();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  /* Refused requests return before heap_entry() and so are not counted. With 8-byte pointers, 24
     passes the first test but fails the second, as 24 & 23 is 16. */
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  heap_entry();
  void* p = __libc_memalign(alignment, n);
  /* On failure *out keeps its old value. */
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }

#endif
