#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fakes/library_fixture.h"
#include "zvlog/trace_records.h"

namespace {

using fake::DiagKind;

class TraceTest : public LibraryTest {};

TEST_F(TraceTest, ClearPriorityBitEmitsNothing) {
  StartLogging(0x02, /*mirror=*/true);
  zv::Trace(zv::kTraceBit16, zv::kTraceUvGeneric);
  zv::Trace(zv::kTraceBit16, zv::kTraceMountAngle, int32_t{90});
  EXPECT_TRUE(fake::DiagCalls().empty());
  EXPECT_TRUE(fake::LogLines().empty());
}

TEST_F(TraceTest, SendsIdsFirstUnderTheLockAndMirrorsAfterIt) {
  StartLogging(0x10, /*mirror=*/true);
  zv::Trace(zv::kTraceBit16, zv::kTraceUvGeneric);
  zv::Trace(zv::kTraceBit16, zv::kTraceMountAngle, int32_t{-90});

  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSend2);
  EXPECT_EQ(sends[0].desc, &zv::kTraceUvGeneric.diag);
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
  EXPECT_LT(lines[0].seq, sends[1].seq);
  EXPECT_LT(sends[1].seq, lines[1].seq);
}

TEST_F(TraceTest, SixtyFourBitValueSendsItsLowBitsAndLogsAllOfThem) {
  StartLogging(0x02, /*mirror=*/true);
  zv::Trace(zv::kTraceBit2, zv::kTraceRecorderWait, uint64_t{0x100000005});
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSend3);
  EXPECT_EQ(sends[0].values[2], 5);
  ASSERT_EQ(fake::LogLines().size(), 1u);
  EXPECT_EQ(fake::LogLines()[0].message, "waiting for timedlock 4294967301 ms");
}

TEST_F(TraceTest, TwoValuesGoThroughSendVarWidened) {
  StartLogging(0x10, /*mirror=*/true);
  zv::Trace(zv::kTraceBit16, zv::kTraceUv180, int32_t{-5}, int32_t{7});
  zv::Trace(zv::kTraceBit16, zv::kTraceQualityFigure, uint32_t{4294967295u}, uint32_t{50});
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
  zv::Trace(zv::kTraceBit16, zv::kTraceUvPlanar);
  EXPECT_EQ(fake::DiagSends().size(), 1u);
  EXPECT_TRUE(fake::LogLines().empty());

  fake::Reset();
  adbLogPropertyValue = 1;
  bInit_Success = 0;  // as after a refused registration
  zv::Trace(zv::kTraceBit16, zv::kTraceUvPlanar);
  EXPECT_TRUE(fake::DiagSends().empty());
  EXPECT_EQ(fake::LogLines().size(), 1u);
}

TEST_F(TraceTest, UnregisteredTraceTakesNoLock) {
  StartLogging(0x10, /*mirror=*/true);
  bInit_Success = 0;
  // Another thread holds the lock; a trace that tried to take it would block.
  std::mutex m;
  std::condition_variable cv;
  bool locked = false, traced = false, release = false;
  std::thread holder([&] {
    pthread_mutex_lock(&log_write_mutex);
    std::unique_lock<std::mutex> lk(m);
    locked = true;
    cv.notify_all();
    cv.wait(lk, [&] { return release; });
    pthread_mutex_unlock(&log_write_mutex);
  });
  {
    std::unique_lock<std::mutex> lk(m);
    cv.wait(lk, [&] { return locked; });
  }
  std::thread tracer([&] {
    zv::Trace(zv::kTraceBit16, zv::kTraceUvPlanar);
    std::lock_guard<std::mutex> lk(m);
    traced = true;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lk(m);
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
  fake::Reset();
  zv::Trace(zv::kTraceBit16, zv::kTraceSemWaitFailed, int32_t{-1});
  EXPECT_TRUE(fake::DiagCalls().empty());
  ASSERT_EQ(fake::LogLines().size(), 1u);
  EXPECT_EQ(fake::LogLines()[0].message, "[RIVUDORazo]sem_timedwait_videoplay -1");
  zvLogInit(0);  // mutexes come back for the next test
}

TEST_F(TraceTest, RecordsQuoteTheirAndroidText) {
  const zv::TraceRecord *records[] = {
      &zv::kTraceUvPlanar,     &zv::kTraceUvAlreadyNv21, &zv::kTraceUvGeneric,
      &zv::kTraceUv180,        &zv::kTraceMountAngle,    &zv::kTraceSemWaitFailed,
      &zv::kTraceRecorderWait, &zv::kTraceQualityFigure, &zv::kTraceInitReport};
  for (const auto *r : records) {
    EXPECT_EQ(r->diag.subsystemId, 51);
    EXPECT_EQ(r->diag.mask, r == &zv::kTraceInitReport ? 8u : 4u);
    EXPECT_EQ(std::string(r->diag.format), std::string("[REVIZE] %d %d \"") + r->text + "\"");
    EXPECT_EQ(std::string(r->diag.file).rfind("src/zvlog/", 0), 0u);
  }
}

}  // namespace
