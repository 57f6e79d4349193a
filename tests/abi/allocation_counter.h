// Counts every malloc, calloc, realloc and free the calling thread makes
// while a counting window is open. The test program defines these four
// functions itself (forwarding to the C library's own), so calls from the
// library, liblog and the C library all land here.
#ifndef ZV_TESTS_ABI_ALLOCATION_COUNTER_H
#define ZV_TESTS_ABI_ALLOCATION_COUNTER_H

#include <utility>

namespace alloc_count {

void Begin();
int End();  // allocation calls since Begin on this thread

template <typename Call>
int During(Call &&call) {
  Begin();
  std::forward<Call>(call)();
  return End();
}

}  // namespace alloc_count

#endif  // ZV_TESTS_ABI_ALLOCATION_COUNTER_H
