#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/fakes/library_fixture.h"
#include "tests/playback_sync/timing_helpers.h"

namespace {

using fake::DiagKind;
using testing_sync::HeldElsewhere;
using testing_sync::Stopwatch;

// The largest timeout whose nanoseconds fit an unsigned 64-bit value: times 1,000,000 it is
// 18446744073709000000, and one millisecond more would pass 2^64 - 1.
constexpr uint64_t kCallersMaxMs = 18446744073709ull;

class TimedLockTest : public LibraryTest {
 protected:
  // Destroying a locked mutex is undefined. The tests' holders are locals of the test body, so
  // they are gone before this runs.
  void TearDown() override {
    pthread_mutex_destroy(&mutex_);
    LibraryTest::TearDown();
  }
  // Both lambdas capture this, so the returned holder must not outlive the fixture.
  HeldElsewhere HoldMutex() {
    return HeldElsewhere([this] { pthread_mutex_lock(&mutex_); },
                         [this] { pthread_mutex_unlock(&mutex_); });
  }
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
};

TEST_F(TimedLockTest, ZeroTimeoutAnswersAtOnce) {
  // A free mutex is taken even though the deadline has passed by the time it is examined; the
  // timeout matters only when the lock would block.
  EXPECT_EQ(mutex_timedlock(&mutex_, 0), 0);
  EXPECT_EQ(pthread_mutex_unlock(&mutex_), 0);

  HeldElsewhere held = HoldMutex();
  Stopwatch watch;
  EXPECT_EQ(mutex_timedlock(&mutex_, 0), ETIMEDOUT);
  EXPECT_LT(watch.ElapsedMs(), 200);
}

TEST_F(TimedLockTest, GivesUpOnAHeldMutexAfterAboutTheTimeout) {
  HeldElsewhere held = HoldMutex();
  Stopwatch watch;
  EXPECT_EQ(mutex_timedlock(&mutex_, 250), ETIMEDOUT);
  const int64_t waitedMs = watch.ElapsedMs();
  EXPECT_GE(waitedMs, 230);
  EXPECT_LT(waitedMs, 1000);
}

// The longest timeout callers may pass is a valid deadline far ahead: the
// lock waits for the holder instead of failing or timing out at once.
TEST_F(TimedLockTest, CallersMaximumTimeoutWaitsForTheHolder) {
  HeldElsewhere held = HoldMutex();
  // Captures held by reference, so the join below must come before held leaves scope.
  std::thread releaser([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.Release();
  });
  Stopwatch watch;
  const int result = mutex_timedlock(&mutex_, kCallersMaxMs);
  const int64_t waitedMs = watch.ElapsedMs();
  releaser.join();
  ASSERT_EQ(result, 0);
  // Below the 50 ms sleep, because the stopwatch starts after the releaser thread and may miss
  // part of it.
  EXPECT_GE(waitedMs, 40);
  EXPECT_EQ(pthread_mutex_unlock(&mutex_), 0);
}

class RecorderMutexTest : public LibraryTest {
 protected:
  static HeldElsewhere HoldRecorder() {
    // ASSERT_EQ returns from the lambda alone, so a failed lock is reported without ending the
    // test body.
    return HeldElsewhere([] { ASSERT_EQ(recorder_mutex_lock(), 0); },
                         [] { ASSERT_EQ(recorder_mutex_unlock(), 0); });
  }
};

TEST_F(RecorderMutexTest, ExcludesOtherThreads) {
  {
    HeldElsewhere held = HoldRecorder();
    EXPECT_EQ(recorder_mutex_timedlock(0), ETIMEDOUT);
    Stopwatch watch;
    EXPECT_EQ(recorder_mutex_timedlock(100), ETIMEDOUT);
    EXPECT_GE(watch.ElapsedMs(), 90);
    EXPECT_LT(watch.ElapsedMs(), 800);
  }
  // Released by its holder: free again for this thread.
  EXPECT_EQ(recorder_mutex_timedlock(0), 0);
  EXPECT_EQ(recorder_mutex_unlock(), 0);
  EXPECT_EQ(recorder_mutex_lock(), 0);
  EXPECT_EQ(recorder_mutex_unlock(), 0);
}

TEST_F(RecorderMutexTest, TracesBeforeItWaits) {
  StartLogging(0x02, /*mirror=*/true);
  // Taken by this thread, so the waiter must block and the trace can be observed in the middle of
  // its wait.
  ASSERT_EQ(recorder_mutex_lock(), 0);

  // Atomic because it is read while the waiter runs; result and waiterTid are plain and are read
  // only after the join.
  std::atomic<bool> done{false};
  int result = -1;
  pid_t waiterTid = 0;
  std::thread waiter([&] {
    waiterTid = gettid();
    result = recorder_mutex_timedlock(1500);
    done = true;
    if (result == 0) recorder_mutex_unlock();
  });

  // The trace shows up while the waiter is still blocked on the mutex.
  Stopwatch watch;
  // Polls for at most about a second, less than the waiter's 1500 ms, so the unlock below still
  // comes in time for it to succeed.
  while (fake::LogLines().empty() && watch.ElapsedMs() < 1000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto lines = fake::LogLines();
  // Sampled before the unlock, which would let the waiter finish. The fatal assertions wait until
  // after the join, since returning with a joinable std::thread terminates the program.
  const bool stillWaiting = !done;
  EXPECT_EQ(recorder_mutex_unlock(), 0);
  waiter.join();

  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(lines[0].tag, "REVIZE");
  EXPECT_EQ(lines[0].message, "waiting for timedlock 1500 ms");
  EXPECT_EQ(result, 0);  // the unlock let the waiter in
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSend3);
  EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), waiterTid, 1500}));
}

// The wait is measured from after the trace: a trace stuck behind
// log_write_mutex does not eat the timeout.
TEST_F(RecorderMutexTest, TimeoutStartsAfterTheTrace) {
  StartLogging(0x02, /*mirror=*/false);
  HeldElsewhere recorder = HoldRecorder();
  HeldElsewhere logLock([] { pthread_mutex_lock(&log_write_mutex); },
                        [] { pthread_mutex_unlock(&log_write_mutex); });
  std::thread releaser([&logLock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    logLock.Release();
  });
  Stopwatch watch;
  // The trace blocks for about 200 ms and the mutex for 200 more, about 400 in all. A deadline
  // computed before the trace would expire at about 200 and miss the 350 bound.
  const int result = recorder_mutex_timedlock(200);
  const int64_t waitedMs = watch.ElapsedMs();
  releaser.join();
  EXPECT_EQ(result, ETIMEDOUT);
  EXPECT_GE(waitedMs, 350);  // about 200 behind the trace, then 200 on the mutex
  EXPECT_LT(waitedMs, 1500);
  EXPECT_EQ(fake::DiagSends().size(), 1u);
}

TEST_F(RecorderMutexTest, TraceCarriesTheFullTimeoutAndIsGated) {
  StartLogging(0x02, /*mirror=*/true);
  // 0x100000005 is 4294967301, that is 2^32 + 5, so a cut to 32 bits shows up as 5. The mutex is
  // free, so nothing waits that long.
  ASSERT_EQ(recorder_mutex_timedlock(0x100000005), 0);
  EXPECT_EQ(recorder_mutex_unlock(), 0);
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].values.back(), 5);  // low 32 bits to the diagnostic service
  ASSERT_EQ(fake::LogLines().size(), 1u);
  EXPECT_EQ(fake::LogLines()[0].message, "waiting for timedlock 4294967301 ms");

  fake::Reset();
  // Sets each bit except 0x02, giving 0xFFFD: the trace must stay silent for want of that one bit,
  // whatever else is enabled.
  logPriorityValue = static_cast<uint16_t>(0xFFFF & ~0x02);
  ASSERT_EQ(recorder_mutex_timedlock(5), 0);
  EXPECT_EQ(recorder_mutex_unlock(), 0);
  EXPECT_TRUE(fake::DiagCalls().empty());
  EXPECT_TRUE(fake::LogLines().empty());
}

}  // namespace
