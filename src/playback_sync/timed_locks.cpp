// Timed locking of a caller's mutex, and the library's recorder mutex.
#include <pthread.h>

#include "playback_sync/deadline.h"
#include "zvlog/lifecycle.h"
#include "zvlog/trace.h"
#include "zvutils.h"

extern "C" {

int mutex_timedlock(pthread_mutex_t *mutex, uint64_t timeoutMs) {
  const struct timespec deadline = zv::RealtimeDeadline(timeoutMs);
  return pthread_mutex_timedlock(mutex, &deadline);
}

int recorder_mutex_lock(void) { return pthread_mutex_lock(&zv::recorder_mutex); }

int recorder_mutex_unlock(void) { return pthread_mutex_unlock(&zv::recorder_mutex); }

int recorder_mutex_timedlock(uint64_t timeoutMs) {
  // Trace first, then read the clock: the trace may wait for log_write_mutex,
  // and that wait must not eat into the caller's timeout. The trace releases
  // log_write_mutex before recorder_mutex is tried, so the two are never held
  // here together.
  ZV_TRACE(2, "waiting for timedlock %lu ms", timeoutMs);
  const struct timespec deadline = zv::RealtimeDeadline(timeoutMs);
  return pthread_mutex_timedlock(&zv::recorder_mutex, &deadline);
}

}  // extern "C"
