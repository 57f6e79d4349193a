#include <errno.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/fakes/library_fixture.h"
#include "tests/playback_sync/timing_helpers.h"

// The program is linked with --wrap=sem_timedwait: the library's wait comes
// here first, so a test sees the deadline it was given, or has the wait fail
// at once with an errno of its choice.
namespace {
std::atomic<int> g_waits{0};
std::atomic<int64_t> g_lastDeadlineNs{0};
std::atomic<int> g_failWith{0};  // 0: the real wait
}  // namespace

extern "C" int __real_sem_timedwait(sem_t *sem, const struct timespec *deadline);
extern "C" int __wrap_sem_timedwait(sem_t *sem, const struct timespec *deadline) {
  g_lastDeadlineNs.store(int64_t{deadline->tv_sec} * 1000000000 + deadline->tv_nsec);
  g_waits.fetch_add(1);
  if (const int err = g_failWith.load()) {
    errno = err;
    return -1;
  }
  return __real_sem_timedwait(sem, deadline);
}

namespace {

using fake::DiagKind;
using testing_sync::Stopwatch;

class FrameSemaphoreTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(sem_init_videoplay(), 0);
  }
  void TearDown() override {
    g_failWith = 0;
    EXPECT_EQ(sem_destroy_videoplay(), 0);
    LibraryTest::TearDown();
  }
};

TEST_F(FrameSemaphoreTest, EachPostIsTakenByOneWaitAtOnce) {
  StartLogging(0x10, /*mirror=*/true);
  int count = -1;
  ASSERT_EQ(sem_getvalue(&vt_playframe, &count), 0);
  EXPECT_EQ(count, 0);

  ASSERT_EQ(sem_post_videoplay(), 0);
  ASSERT_EQ(sem_post_videoplay(), 0);
  ASSERT_EQ(sem_getvalue(&vt_playframe, &count), 0);
  EXPECT_EQ(count, 2);

  Stopwatch watch;
  EXPECT_EQ(sem_timedwait_videoplay(), 0);
  EXPECT_EQ(sem_timedwait_videoplay(), 0);
  EXPECT_LT(watch.ElapsedMs(), 200);
  ASSERT_EQ(sem_getvalue(&vt_playframe, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(fake::DiagCalls().empty());
  EXPECT_TRUE(fake::LogLines().empty());
}

// Exactly 300 ms after the wall clock as read inside the call: between
// readings taken just before and just after it.
TEST_F(FrameSemaphoreTest, WaitsUntil300MsAfterTheCallOnTheWallClock) {
  StartLogging(0, /*mirror=*/false);
  ASSERT_EQ(sem_post_videoplay(), 0);  // so the wait returns at once
  const auto ns = [](const struct timespec &t) {
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
  };
  const int waitsBefore = g_waits.load();
  struct timespec before, after;
  clock_gettime(CLOCK_REALTIME, &before);
  EXPECT_EQ(sem_timedwait_videoplay(), 0);
  clock_gettime(CLOCK_REALTIME, &after);
  ASSERT_EQ(g_waits.load(), waitsBefore + 1);
  const int64_t deadline = g_lastDeadlineNs.load();
  EXPECT_GE(deadline, ns(before) + 300000000);
  EXPECT_LE(deadline, ns(after) + 300000000);
}

TEST_F(FrameSemaphoreTest, PostFromAnotherThreadEndsTheWait) {
  StartLogging(0x10, /*mirror=*/true);
  Stopwatch watch;
  int posted = -1;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    posted = sem_post_videoplay();
  });
  const int result = sem_timedwait_videoplay();
  const int64_t waitedMs = watch.ElapsedMs();
  poster.join();
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(result, 0);
  EXPECT_GE(waitedMs, 40);
  EXPECT_TRUE(fake::LogLines().empty());
}

TEST_F(FrameSemaphoreTest, NothingPostedGivesUpAfterAbout300MsAndTraces) {
  StartLogging(0x10, /*mirror=*/true);
  Stopwatch watch;
  const int result = sem_timedwait_videoplay();
  const int err = errno;
  const int64_t waitedMs = watch.ElapsedMs();

  EXPECT_EQ(result, -1);
  EXPECT_EQ(err, ETIMEDOUT);  // the trace leaves the wait's errno alone
  // Loose, but tight enough to catch a wrong timeout.
  EXPECT_GE(waitedMs, 280);
  EXPECT_LT(waitedMs, 1000);

  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSend3);
  EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), gettid(), -1}));
  EXPECT_EQ(sends[0].text, "[REVIZE] " + std::to_string(getpid()) + " " + std::to_string(gettid()) +
                               " \"[RIVUDORazo]sem_timedwait_videoplay -1\"");
  const auto lines = fake::LogLinesWithTag("REVIZE");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, 6);
  EXPECT_EQ(lines[0].message, "[RIVUDORazo]sem_timedwait_videoplay -1");
}

// The trace of a failed wait calls the platform, which may leave errno
// changed even when it succeeds: the caller still sees the wait's errno,
// whichever of the trace's routes ran.
TEST_F(FrameSemaphoreTest, FailedWaitKeepsItsErrnoThroughTheTrace) {
  const struct {
    const char *what;
    bool registered, mirror;
  } routes[] = {
      {"diagnostic send", true, false}, {"Android line", false, true}, {"both", true, true}};
  for (const auto &r : routes) {
    for (int waitErr : {ETIMEDOUT, EINTR, EINVAL}) {
      SCOPED_TRACE(std::string(r.what) + ", errno " + std::to_string(waitErr));
      fake::SetRegisterResult(r.registered ? 1 : 0);
      StartLogging(0x10, r.mirror);
      fake::SetErrnoAfterEveryCall(EBADF);
      g_failWith = waitErr;
      EXPECT_EQ(sem_timedwait_videoplay(), -1);
      EXPECT_EQ(errno, waitErr);
      // The premise: the trace did call the platform on each route asked for.
      EXPECT_EQ(fake::DiagSends().size(), r.registered ? 1u : 0u);
      EXPECT_EQ(fake::LogLinesWithTag("REVIZE").size(), r.mirror ? 1u : 0u);
      fake::ResetLibraryState();
    }
  }
}

}  // namespace
