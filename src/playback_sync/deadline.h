// Absolute CLOCK_REALTIME deadlines for the timed waits and locks.
#ifndef ZV_SRC_PLAYBACK_SYNC_DEADLINE_H
#define ZV_SRC_PLAYBACK_SYNC_DEADLINE_H

#include <stdint.h>
#include <time.h>

namespace zv {

// `reading` plus `timeoutMs`, nanoseconds kept in 0..999,999,999. Pure, so
// the carry can be checked without waiting. Any timeout is exact: it is split
// into seconds and a sub-second remainder before it meets the reading (the
// timeout in nanoseconds would not fit a signed 64-bit field above about
// 9.2e12 ms). A deadline beyond the largest time_t saturates there.
struct timespec DeadlineAfter(const struct timespec &reading, uint64_t timeoutMs);

// The same from a fresh CLOCK_REALTIME reading, as sem_timedwait and
// pthread_mutex_timedlock expect.
struct timespec RealtimeDeadline(uint64_t timeoutMs);

}  // namespace zv

#endif  // ZV_SRC_PLAYBACK_SYNC_DEADLINE_H
