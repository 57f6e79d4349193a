/*
 * Checks what a ZV_TRACE statement emits: a diagnostic send that carries the process id, the
 * thread id and the trace's values, and a formatted Android line when mirroring is on.
 * StartLogging sets the priority mask and the mirroring, the trace runs, and the fakes' records
 * are then compared for content, order and lock state. The tests also change the globals
 * bInit_Success and adbLogPropertyValue to switch one output off or on without the other.
 */
#include "zvlog/trace.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/fakes/library_fixture.h"

namespace trace_test {
int TraceFromAnotherFile();  // trace_elsewhere.cpp: traces once, returns that line
}  // namespace trace_test

namespace {

using fake::DiagKind;

class TraceTest : public LibraryTest {};

// Priority 16 is bit 0x10, which the mask 0x02 lacks. Mirroring is on, so the empty log shows that
// the mask gates the Android line as well as the send.
TEST_F(TraceTest, ClearPriorityBitEmitsNothing) {
  StartLogging(0x02, /*mirror=*/true);
  ZV_TRACE(16, "no value");
  ZV_TRACE(16, "angle %d", int32_t{90});
  EXPECT_TRUE(fake::DiagCalls().empty());
  EXPECT_TRUE(fake::LogLines().empty());
}

TEST_F(TraceTest, SendsIdsFirstUnderTheLockAndMirrorsAfterIt) {
  StartLogging(0x10, /*mirror=*/true);
  ZV_TRACE(16, "H263 RoatateUVPlane:NV21 : Generic data copying into NV21");
  ZV_TRACE(16, "H263 RotateYUVPlanesByMountAngle: %d", int32_t{-90});

  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSend2);
  EXPECT_EQ(fake::QuotedText(sends[0]),
            "H263 RoatateUVPlane:NV21 : Generic data copying into NV21");
  // A trace without values goes out as kSend2 with the two ids alone; one value makes it kSend3,
  // with the value in third place.
  EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), gettid()}));
  EXPECT_EQ(sends[1].kind, DiagKind::kSend3);
  EXPECT_EQ(sends[1].values, (std::vector<int64_t>{getpid(), gettid(), -90}));
  EXPECT_EQ(sends[1].text, "[REVIZE] " + std::to_string(getpid()) + " " + std::to_string(gettid()) +
                               " \"H263 RotateYUVPlanesByMountAngle: -90\"");
  for (const auto &s : sends) EXPECT_TRUE(s.logLockHeld);

  const auto lines = fake::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].tag, "REVIZE");
  EXPECT_EQ(lines[0].priority, 6);
  EXPECT_EQ(lines[0].message, "H263 RoatateUVPlane:NV21 : Generic data copying into NV21");
  EXPECT_EQ(lines[1].message, "H263 RotateYUVPlanesByMountAngle: -90");
  for (const auto &l : lines) EXPECT_FALSE(l.logLockHeld);
  // Each trace: the diagnostic send, then the Android line after the unlock.
  EXPECT_LT(sends[0].seq, lines[0].seq);
  // The first trace's Android line precedes the second trace's send, so lines are not collected
  // and written later.
  EXPECT_LT(lines[0].seq, sends[1].seq);
  EXPECT_LT(sends[1].seq, lines[1].seq);
}

// 0x100000005 is 4294967296 + 5: the send keeps the low 32 bits, 5, while the Android line prints
// the full 4294967301.
TEST_F(TraceTest, SixtyFourBitValueSendsItsLowBitsAndLogsAllOfThem) {
  StartLogging(0x02, /*mirror=*/true);
  ZV_TRACE(2, "waiting for timedlock %lu ms", uint64_t{0x100000005});
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSend3);
  EXPECT_EQ(sends[0].values[2], 5);
  ASSERT_EQ(fake::LogLines().size(), 1u);
  EXPECT_EQ(fake::LogLines()[0].message, "waiting for timedlock 4294967301 ms");
}

// The count of 4 is the two ids plus the two values. Widening follows the type of the value:
// int32_t -5 stays -5, and uint32_t 4294967295 stays positive in the send, though %d shows the
// same bits as -1 in the Android line.
TEST_F(TraceTest, TwoValuesGoThroughSendVarWidened) {
  StartLogging(0x10, /*mirror=*/true);
  ZV_TRACE(16, "RotateUVPlaneBy180Degrees width %d, height %d", int32_t{-5}, int32_t{7});
  ZV_TRACE(16, "[RIVUDORazo]Qdn %d Tqd %d", uint32_t{4294967295u}, uint32_t{50});
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSendVar);
  EXPECT_EQ(sends[0].count, 4u);
  EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), gettid(), -5, 7}));
  EXPECT_EQ(sends[1].values, (std::vector<int64_t>{getpid(), gettid(), 4294967295, 50}));
  const auto lines = fake::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, "RotateUVPlaneBy180Degrees width -5, height 7");
  EXPECT_EQ(lines[1].message, "[RIVUDORazo]Qdn -1 Tqd 50");
}

TEST_F(TraceTest, StepsAreIndependent) {
  StartLogging(0x10, /*mirror=*/false);
  ZV_TRACE(16, "planar");
  EXPECT_EQ(fake::DiagSends().size(), 1u);
  EXPECT_TRUE(fake::LogLines().empty());

  fake::Reset();
  // Set after the Reset, the two globals reverse the first half: mirroring is now on and the send
  // is off, while the priority mask still lets the trace through.
  adbLogPropertyValue = 1;
  bInit_Success = 0;  // as after a refused registration
  ZV_TRACE(16, "planar");
  EXPECT_TRUE(fake::DiagSends().empty());
  EXPECT_EQ(fake::LogLines().size(), 1u);
}

TEST_F(TraceTest, UnregisteredTraceTakesNoLock) {
  StartLogging(0x10, /*mirror=*/true);
  bInit_Success = 0;
  // Another thread holds the lock; a trace that tried to take it would block.
  std::mutex m;
  // One condition variable serves all three flags, which are guarded by m; hence notify_all and a
  // predicate in each wait.
  std::condition_variable cv;
  bool locked = false, traced = false, release = false;
  std::thread holder([&] {
    pthread_mutex_lock(&log_write_mutex);
    std::unique_lock<std::mutex> lk(m);
    locked = true;
    cv.notify_all();
    // Waiting releases m but not log_write_mutex, so the other threads can use the flags while the
    // log lock stays held.
    cv.wait(lk, [&] { return release; });
    pthread_mutex_unlock(&log_write_mutex);
  });
  {
    std::unique_lock<std::mutex> lk(m);
    // The tracer may start only once the log lock is known to be held; otherwise it could finish
    // before the holder takes it, and the test would prove nothing.
    cv.wait(lk, [&] { return locked; });
  }
  std::thread tracer([&] {
    ZV_TRACE(16, "planar");
    std::lock_guard<std::mutex> lk(m);
    traced = true;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lk(m);
    // The wait is bounded and the check is an EXPECT, so a trace that blocks fails after five
    // seconds and the code still goes on to set release. The holder then unlocks, the tracer can
    // finish and both joins return; leaving early would destroy joinable threads, which ends the
    // process.
    EXPECT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return traced; }));
    release = true;
    cv.notify_all();
  }
  holder.join();
  tracer.join();
  EXPECT_TRUE(fake::DiagSends().empty());
  EXPECT_EQ(fake::LogLines().size(), 1u);
}

TEST_F(TraceTest, AfterDeInitOnlyTheAndroidLineRemains) {
  StartLogging(0x10, /*mirror=*/true);
  zvLogDeInit();
  // Drops what the fakes recorded during start and de-initialisation, so that the checks see the
  // trace alone.
  fake::Reset();
  ZV_TRACE(16, "[RIVUDORazo]sem_timedwait_videoplay %d", int32_t{-1});
  EXPECT_TRUE(fake::DiagCalls().empty());
  ASSERT_EQ(fake::LogLines().size(), 1u);
  EXPECT_EQ(fake::LogLines()[0].message, "[RIVUDORazo]sem_timedwait_videoplay -1");
  zvLogInit(0);  // mutexes come back for the next test
}

// Every shape of trace sends the process id first and the thread id second.
// On the main thread the two are equal, so this runs on a second thread.
TEST_F(TraceTest, IdsAreProcessThenThreadOnAnySecondThread) {
  // 0x12 is 0x10 | 0x02, which lets through both priorities used below, 16 and 2.
  StartLogging(0x12, /*mirror=*/false);
  int64_t tid = 0;
  std::thread([&] {
    tid = gettid();
    ZV_TRACE(16, "none");
    ZV_TRACE(16, "one %d", int32_t{-3});
    ZV_TRACE(2, "wide %lu", uint64_t{7});
    ZV_TRACE(16, "two %d %d", int32_t{1}, int32_t{2});
    ZV_TRACE(16, "two %d %d", uint32_t{3}, uint32_t{4});
  }).join();
  const int64_t pid = getpid();
  // With equal ids, a send that swapped them would still match the expected rows, so the test
  // stops here if they do not differ.
  ASSERT_NE(tid, pid);
  const std::vector<std::vector<int64_t>> expected = {
      {pid, tid}, {pid, tid, -3}, {pid, tid, 7}, {pid, tid, 1, 2}, {pid, tid, 3, 4}};
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), expected.size());
  for (size_t i = 0; i < sends.size(); ++i) EXPECT_EQ(sends[i].values, expected[i]) << i;
}

TEST_F(TraceTest, EachRecordNamesTheFileAndLineOfItsStatement) {
  StartLogging(0x10, /*mirror=*/false);
  // The trace must stay on the line directly below this one, as the expected line number is
  // computed from here; a line put between them makes the test fail.
  const int here = __LINE__ + 1;
  ZV_TRACE(16, "here %d", int32_t{1});
  const int there = trace_test::TraceFromAnotherFile();
  const int again = __LINE__ + 1;
  ZV_TRACE(16, "here %d", int32_t{2});  // the same text, a statement of its own

  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 3u);
  // The recorded path may have a prefix that depends on how the build names its sources, so just
  // the tail is compared. The size check comes first because the subtraction would wrap round for
  // a shorter string.
  const auto endsWith = [](const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith(sends[0].desc->file, "tests/zvlog/trace_test.cpp")) << sends[0].desc->file;
  EXPECT_EQ(sends[0].desc->line, here);
  EXPECT_TRUE(endsWith(sends[1].desc->file, "tests/zvlog/trace_elsewhere.cpp"))
      << sends[1].desc->file;
  EXPECT_EQ(sends[1].desc->line, there);
  EXPECT_EQ(sends[2].desc->line, again);
  // Equal text does not merge two statements: each has its own descriptor, told apart here by
  // address.
  EXPECT_NE(sends[2].desc, sends[0].desc);
  for (const auto &send : sends) {
    EXPECT_EQ(send.desc->subsystemId, 51);
    EXPECT_EQ(send.desc->mask, 4u);
  }
  // QuotedText yields the format as written, with %d still in place; the values travel separately.
  EXPECT_EQ(fake::QuotedText(sends[0]), "here %d");
  EXPECT_EQ(fake::QuotedText(sends[1]), "elsewhere %d");
}

}  // namespace
