// Pacing and synchronisation without the heap, failed waits and the traced
// timed lock included.
#include <pthread.h>

#include "tests/abi/no_allocation_fixture.h"

namespace {

// The calls share one semaphore and one recorder mutex, so their order matters: the single post
// satisfies the first timed wait and leaves nothing for the second, which must return -1.
TEST_F(NoAllocation, PacingAndSynchronisation) {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  ExpectNoAllocation({
      {"sem_init_videoplay", [] { sem_init_videoplay(); }},
      {"sem_post_videoplay", [] { sem_post_videoplay(); }},
      {"sem_timedwait_videoplay (taken)", [] { EXPECT_EQ(sem_timedwait_videoplay(), 0); }},
      {"sem_timedwait_videoplay (times out, traced)",
       [] { EXPECT_EQ(sem_timedwait_videoplay(), -1); }},
      {"sem_destroy_videoplay", [] { sem_destroy_videoplay(); }},
      {"mutex_timedlock", [&] { EXPECT_EQ(mutex_timedlock(&mutex, 10), 0); }},
      {"recorder_mutex_lock", [] { recorder_mutex_lock(); }},
      {"recorder_mutex_unlock", [] { recorder_mutex_unlock(); }},
      {"recorder_mutex_timedlock (traced)", [] { EXPECT_EQ(recorder_mutex_timedlock(10), 0); }},
      {"recorder_mutex_unlock again", [] { recorder_mutex_unlock(); }},
      {"skipFrame", [] { (void)skipFrame(1030000000u, 1000000000u, 25); }},
  });
  // The mutex_timedlock entry above left this mutex locked, and destroying a locked mutex is
  // undefined, so it is released first.
  pthread_mutex_unlock(&mutex);
  pthread_mutex_destroy(&mutex);
}

}  // namespace
