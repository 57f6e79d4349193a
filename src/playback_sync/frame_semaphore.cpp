// The frame semaphore: posted by the thread that has a frame ready, waited on
// by the playback thread, which gives up after 300 ms.
#include <semaphore.h>

#include "playback_sync/deadline.h"
#include "zvlog/trace.h"
#include "zvutils.h"

sem_t vt_playframe;

namespace {

constexpr uint64_t kFrameWaitMs = 300;

}  // namespace

extern "C" {

int sem_init_videoplay(void) { return sem_init(&vt_playframe, /*pshared=*/0, /*value=*/0); }

int sem_post_videoplay(void) { return sem_post(&vt_playframe); }

int sem_timedwait_videoplay(void) {
  const struct timespec deadline = zv::RealtimeDeadline(kFrameWaitMs);
  const int result = sem_timedwait(&vt_playframe, &deadline);
  if (result == 0) return 0;
  // No retry, not even after EINTR: a late frame is skipped by the caller.
  // The trace keeps errno: the caller sees the wait's.
  ZV_TRACE(16, "[RIVUDORazo]sem_timedwait_videoplay %d", int32_t{result});
  return -1;
}

int sem_destroy_videoplay(void) { return sem_destroy(&vt_playframe); }

}  // extern "C"
