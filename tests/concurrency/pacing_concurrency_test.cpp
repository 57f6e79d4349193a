// Pacing primitives shared by the callers' threads: the frame semaphore
// with its timed wait, and the recorder mutex under contention with timed
// and plain locks, with traces and event lines taken inside it (the allowed
// lock order: recorder_mutex, then log_write_mutex).
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <chrono>

#include "tests/concurrency/stress.h"
#include "tests/fakes/library_fixture.h"
#include "zvlog/trace.h"

namespace {

class ConcurrencyPacing : public LibraryTest {};

// Producers post, consumers take with the 300 ms timed wait until every post
// is taken: waits taken == posts made, and nothing is left over.
TEST_F(ConcurrencyPacing, EveryPostIsTakenByExactlyOneTimedWait) {
  StartLogging(zv::kTraceBit16, /*mirror=*/false);  // failed waits trace
  ASSERT_EQ(sem_init_videoplay(), 0);
  constexpr int kProducers = stress::kThreads / 2;
  constexpr int kConsumers = stress::kThreads - kProducers;
  constexpr int kPostsEach = 300;
  constexpr int kPosts = kProducers * kPostsEach;
  std::atomic<int> posted{0};
  std::atomic<int> taken{0};
  std::atomic<int> failedPosts{0};
  const stress::Deadline deadline(std::chrono::seconds(60));

  stress::RunTogether(kProducers + kConsumers, [&](int t) {
    if (t < kProducers) {
      for (int i = 0; i < kPostsEach; ++i) {
        if (sem_post_videoplay() == 0) {
          posted.fetch_add(1);
        } else {
          failedPosts.fetch_add(1);
        }
      }
      return;
    }
    // A consumer stops once all posts are accounted for (or the bound hits).
    while (taken.load() < kPosts && !deadline.Passed()) {
      if (sem_timedwait_videoplay() == 0) taken.fetch_add(1);
    }
  });

  EXPECT_EQ(failedPosts.load(), 0);
  EXPECT_EQ(posted.load(), kPosts);
  EXPECT_EQ(taken.load(), kPosts) << "a post was lost or taken twice";
  int left = -1;
  ASSERT_EQ(sem_getvalue(&vt_playframe, &left), 0);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(sem_destroy_videoplay(), 0);
}

// Each thread alternates plain and timed locks of the recorder mutex and,
// inside, logs and bumps a plain counter: the mutex must exclude (the
// counter adds up, and no two threads are ever inside at once), no lock
// times out with a generous timeout, and nothing deadlocks.
TEST_F(ConcurrencyPacing, RecorderMutexExcludesUnderContention) {
  StartLogging(zv::kTraceBit2 | zv::kTraceBit16, /*mirror=*/false);
  constexpr int kRounds = 300;
  long counter = 0;  // guarded by recorder_mutex only
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> timeouts{0};
  std::atomic<int> otherErrors{0};

  stress::RunTogether(stress::kThreads, [&](int t) {
    for (int i = 0; i < kRounds; ++i) {
      const int rc = (i + t) % 2 == 0 ? recorder_mutex_lock() : recorder_mutex_timedlock(10000);
      if (rc == ETIMEDOUT) {
        timeouts.fetch_add(1);
        continue;
      }
      if (rc != 0) {
        otherErrors.fetch_add(1);
        continue;
      }
      if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
      ++counter;
      if (i % 16 == 0) zvLogEventSimple(32, "REC", t, "round %d", i);
      inside.fetch_sub(1);
      EXPECT_EQ(recorder_mutex_unlock(), 0);  // no ASSERT: it would leave the mutex held
    }
  });

  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(otherErrors.load(), 0);
  EXPECT_EQ(timeouts.load(), 0) << "a 10 s timed lock gave up on tiny critical sections";
  EXPECT_EQ(counter, static_cast<long>(stress::kThreads) * kRounds);
  // Every timed lock traced first under bit 2; every 16th round logged.
  int waitTraces = 0;
  int lines = 0;
  for (const auto &send : fake::DiagSends()) {
    if (fake::QuotedText(send) == "waiting for timedlock %lu ms") ++waitTraces;
    if (send.kind == fake::DiagKind::kSprintf) ++lines;
  }
  EXPECT_EQ(waitTraces, stress::kThreads * kRounds / 2);
  EXPECT_EQ(lines, stress::kThreads * ((kRounds + 15) / 16));
}

// mutex_timedlock on a caller's mutex while other threads hold it: every
// attempt either locks (0) or times out (ETIMEDOUT), and the locks it
// grants exclude.
TEST_F(ConcurrencyPacing, TimedLockOfACallersMutexLocksOrTimesOut) {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  constexpr int kRounds = 300;
  long counter = 0;  // guarded by mutex
  std::atomic<int> granted{0};
  std::atomic<int> timedOut{0};
  std::atomic<int> otherErrors{0};
  stress::RunTogether(stress::kThreads, [&](int t) {
    for (int i = 0; i < kRounds; ++i) {
      const int rc = mutex_timedlock(&mutex, static_cast<uint64_t>((i + t) % 3));  // 0 to 2 ms
      if (rc == ETIMEDOUT) {
        timedOut.fetch_add(1);
      } else if (rc != 0) {
        otherErrors.fetch_add(1);
      } else {
        ++counter;
        granted.fetch_add(1);
        pthread_mutex_unlock(&mutex);
      }
    }
  });
  EXPECT_EQ(otherErrors.load(), 0);
  EXPECT_EQ(granted.load() + timedOut.load(), stress::kThreads * kRounds);
  EXPECT_EQ(counter, granted.load());
  EXPECT_GT(granted.load(), 0);
  pthread_mutex_destroy(&mutex);
}

}  // namespace
