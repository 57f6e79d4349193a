#include "playback_sync/deadline.h"

#include <limits>

namespace zv {
namespace {

constexpr int64_t kNsPerSec = 1000000000;
constexpr uint64_t kMsPerSec = 1000;
constexpr int64_t kNsPerMs = 1000000;

}  // namespace

struct timespec DeadlineAfter(const struct timespec &reading, uint64_t timeoutMs) {
  // Whole seconds of the timeout: at most 1.8e16, far inside int64_t.
  int64_t addSec = static_cast<int64_t>(timeoutMs / kMsPerSec);
  int64_t ns = static_cast<int64_t>(timeoutMs % kMsPerSec) * kNsPerMs;

  // The clock gives 0..999,999,999; floor division keeps any other reading
  // in range too.
  int64_t readingNs = static_cast<int64_t>(reading.tv_nsec);
  addSec += readingNs / kNsPerSec;
  readingNs %= kNsPerSec;
  if (readingNs < 0) {
    readingNs += kNsPerSec;
    addSec -= 1;
  }
  ns += readingNs;  // below 2e9
  if (ns >= kNsPerSec) {
    ns -= kNsPerSec;
    addSec += 1;
  }

  struct timespec deadline;
  time_t sec;
  if (__builtin_add_overflow(reading.tv_sec, addSec, &sec)) {
    // Only a reading near the end of time_t gets here: wait "forever"
    // rather than wrap into the past.
    if (addSec > 0) {
      deadline.tv_sec = std::numeric_limits<time_t>::max();
      deadline.tv_nsec = kNsPerSec - 1;
    } else {
      deadline.tv_sec = std::numeric_limits<time_t>::min();
      deadline.tv_nsec = 0;
    }
    return deadline;
  }
  deadline.tv_sec = sec;
  deadline.tv_nsec = static_cast<long>(ns);
  return deadline;
}

struct timespec RealtimeDeadline(uint64_t timeoutMs) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return DeadlineAfter(now, timeoutMs);
}

}  // namespace zv
