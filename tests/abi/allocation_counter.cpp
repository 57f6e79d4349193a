#include "tests/abi/allocation_counter.h"

#include <stddef.h>

// glibc's own allocator entry points, which its malloc family forwards to.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *ptr, size_t size);
extern "C" void __libc_free(void *ptr);

namespace {
// Plain thread-locals of trivial type: touching them never allocates.
thread_local bool t_counting = false;
thread_local int t_calls = 0;

inline void Note() {
  if (t_counting) ++t_calls;
}
}  // namespace

namespace alloc_count {
void Begin() {
  t_calls = 0;
  t_counting = true;
}
int End() {
  t_counting = false;
  return t_calls;
}
}  // namespace alloc_count

extern "C" {
void *malloc(size_t size) {
  Note();
  return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) {
  Note();
  return __libc_calloc(count, size);
}
void *realloc(void *ptr, size_t size) {
  Note();
  return __libc_realloc(ptr, size);
}
void free(void *ptr) {
  Note();
  __libc_free(ptr);
}
}
