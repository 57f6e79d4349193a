// getCurrentSystemTime: the library's one monotonic millisecond clock, also
// the stamp of the control log.
#include <time.h>

#include "zvutils.h"

extern "C" int64_t getCurrentSystemTime(struct timespec *out) {
  struct timespec now;
  // MONOTONIC whatever the name says: frame pacing must not follow steps of
  // the wall clock.
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  if (out != nullptr) *out = now;
  return ms;
}
