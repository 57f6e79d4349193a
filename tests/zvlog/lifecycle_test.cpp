/*
 * Checks what zvLogInit and zvLogDeInit do to the library's global state. Initialising keeps the
 * priority mask, reads the mirror switch and the quality settings from system properties,
 * registers with the diagnostic service and reports the outcome to the Android log and then to the
 * service. Deinitialising ends the registration but keeps the settings. Since this state outlives
 * a call, tests use fake::ResetLibraryState for a first initialisation and fake::Reset to clear
 * only the recordings.
 */
#include "zvlog/lifecycle.h"

#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <thread>

#include "tests/fakes/library_fixture.h"

namespace {

using fake::DiagKind;

class LifecycleTest : public LibraryTest {};

std::string ReportText(int adb, int32_t priority) {
  return "enableImsADB " + std::to_string(adb) + ", log_priority value " + std::to_string(priority);
}

// The report shows the property as an unsigned 16-bit number, while the global ends up with only
// its lowest bit.
struct SwitchCase {
  const char *property;  // nullptr: unset
  int reported;
  uint16_t final;
};

TEST_F(LifecycleTest, MirrorSwitchIsReportedAsReadThenReducedToItsLowestBit) {
  // "-1" becomes 65535 in 16 bits and its lowest bit is 1; "2" is reported as 2 but leaves the
  // switch off. Parsing stops at the first character that is no decimal digit, so "7x" gives 7 and
  // "0x3" gives 0, while "011" is 11 and not the octal 9.
  const SwitchCase cases[] = {{nullptr, 0, 0},
                              {"1", 1, 1},
                              {"3", 3, 1},
                              {"2", 2, 0},
                              {"-1", 65535, 1},
                              {"abc", 0, 0},
                              {"", 0, 0},
                              {"7x", 7, 1},
                              // Decimal only: no octal, no hexadecimal prefix.
                              {"011", 11, 1},
                              {"0x3", 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.property != nullptr ? c.property : "(unset)");
    fake::ResetLibraryState();
    if (c.property != nullptr) fake::SetProperty("persist.vendor.ims.vt.enableadb", c.property);
    zvLogInit(16);
    const auto report = fake::LogLinesWithTag("REVIZE");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].priority, 6);
    EXPECT_EQ(report[0].message, ReportText(c.reported, 16));
    EXPECT_EQ(adbLogPropertyValue, c.final);
  }
}

TEST_F(LifecycleTest, FirstInitLogsRegistrationThenTheReport) {
  // 0x10010 is 65552 and its low 16 bits are 0x10, or 16, so the reported and the stored mask can
  // be told apart.
  zvLogInit(0x10010);
  const auto lines = fake::LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].tag, "Diag_Lib");
  EXPECT_EQ(lines[0].message, "zvLogDiagInit ==>");
  EXPECT_EQ(lines[1].tag, "Diag_Lib");
  EXPECT_EQ(lines[2].tag, "REVIZE");
  EXPECT_EQ(lines[2].message, ReportText(0, 65552));  // all 32 bits of the argument
  EXPECT_EQ(logPriorityValue, 16);                    // only the low 16 bits are kept
  EXPECT_EQ(bInit_Success, 1);

  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].kind, DiagKind::kSprintf);
  EXPECT_EQ(sends[0].desc->mask, 8u);
  EXPECT_EQ(sends[0].desc->subsystemId, 51);
  EXPECT_STREQ(sends[0].desc->format, "[REVIZE] %d %d \"enableImsADB %d, log_priority value %d\"");
  EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), gettid(), 0, 65552}));
  EXPECT_TRUE(sends[0].logLockHeld);
  // Log lines and service calls share one sequence count, which makes their order comparable.
  EXPECT_LT(lines[2].seq, sends[0].seq);  // the Android report comes first

  // Registration happened under the lock.
  const auto calls = fake::DiagCalls();
  ASSERT_EQ(calls[0].kind, DiagKind::kInit);
  EXPECT_TRUE(calls[0].logLockHeld);
}

// The report's ids are the process id, then the thread id. They differ only
// off the main thread, so zvLogInit runs on a second one here.
TEST_F(LifecycleTest, ReportSendsProcessThenThreadIdFromAnyThread) {
  // On Linux the main thread's id equals the process id, so swapped ids would go unnoticed there.
  // The join makes sure that tid and the recordings are complete before they are read.
  int64_t tid = 0;
  std::thread([&] {
    tid = gettid();
    zvLogInit(16);
  }).join();
  ASSERT_NE(tid, getpid());
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), tid, 0, 16}));
}

TEST_F(LifecycleTest, ReportReachesTheAndroidLogEvenWithoutRegistration) {
  fake::SetRegisterResult(0, ECONNREFUSED);
  zvLogInit(0);
  EXPECT_EQ(bInit_Success, 0);
  // The three lines are the opening one, the one with errno and the result; the refusal must not
  // keep the report from following them.
  EXPECT_EQ(fake::LogLinesWithTag("Diag_Lib").size(), 3u);
  const auto report = fake::LogLinesWithTag("REVIZE");
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].message, ReportText(0, 0));
  EXPECT_TRUE(fake::DiagSends().empty());
}

TEST_F(LifecycleTest, QualitySettingsComeFromProperties) {
  // With the properties unset, the defaults 50 and 0.1 apply.
  zvLogInit(0);
  EXPECT_EQ(m_Tqd, 50u);
  EXPECT_EQ(m_Alpha, 0.1f);

  struct Case {
    const char *threshold, *factor;
    uint32_t tqd;
    float alpha;
  };
  // The threshold is stored unsigned, so "-1" turns into 2^32 - 1. "050" would be 40 if read as
  // octal, and "0x10" ends at the x and leaves 0. Text with no number at all gives 0, not the
  // default.
  const Case cases[] = {{"-1", "0.25", 4294967295u, 0.25f},
                        {"abc", "x", 0u, 0.0f},
                        {"12abc", "1e-1", 12u, 0.1f},
                        // Decimal only: a leading zero is not octal, "0x" is not hexadecimal.
                        {"050", "0.1", 50u, 0.1f},
                        {"0x10", "0.1", 0u, 0.1f}};
  for (const auto &c : cases) {
    fake::ResetLibraryState();
    fake::SetProperty("persist.vendor.ims.quality_threshold", c.threshold);
    fake::SetProperty("persist.vendor.ims.quality_prop_factor", c.factor);
    // A nonzero start value, so the 0 expected below shows that zvLogInit clears it.
    m_Qdn = 99;
    zvLogInit(0);
    EXPECT_EQ(m_Tqd, c.tqd) << c.threshold;
    EXPECT_EQ(m_Alpha, c.alpha) << c.factor;
    EXPECT_EQ(m_Qdn, 0u);
  }

  fake::ResetLibraryState();
  fake::SetProperty("persist.vendor.ims.quality_prop_factor", "nan");
  zvLogInit(0);
  // NaN is taken over as it is, and it compares unequal even to itself, so EXPECT_EQ could not
  // check it.
  EXPECT_TRUE(std::isnan(m_Alpha));
}

TEST_F(LifecycleTest, SecondInitAppliesTheNewMaskWithoutRegisteringAgain) {
  zvLogInit(2);
  m_Qdn = 40;
  // Drops the recordings of the first initialisation, while the library stays registered.
  fake::Reset();
  zvLogInit(16);
  EXPECT_EQ(logPriorityValue, 16);
  EXPECT_EQ(m_Qdn, 0u);
  EXPECT_EQ(bInit_Success, 1);
  int inits = 0;
  for (auto &c : fake::DiagCalls()) inits += c.kind == DiagKind::kInit;
  EXPECT_EQ(inits, 0);
  const auto diagLib = fake::LogLinesWithTag("Diag_Lib");
  ASSERT_EQ(diagLib.size(), 1u);
  EXPECT_EQ(diagLib[0].message, "zvLogDiagInit already initialized");
}

TEST_F(LifecycleTest, RepeatedInitLeavesALiveMutexAlone) {
  zvLogInit(0);
  ASSERT_EQ(pthread_mutex_lock(&zv::recorder_mutex), 0);
  zvLogInit(0);  // a re-initialisation would silently unlock it
  int busy = 0;
  // The attempt comes from another thread, so the answer does not depend on how the mutex treats
  // its own holder. EBUSY shows that it is still locked after the second zvLogInit.
  std::thread([&] { busy = pthread_mutex_trylock(&zv::recorder_mutex); }).join();
  EXPECT_EQ(busy, EBUSY);
  pthread_mutex_unlock(&zv::recorder_mutex);
}

TEST_F(LifecycleTest, DeInitEndsRegistrationAndInitStartsAgain) {
  zvLogInit(16);
  fake::Reset();
  zvLogDeInit();
  EXPECT_EQ(bInit_Success, 0);
  EXPECT_EQ(logPriorityValue, 16);  // settings stay as they are
  const auto calls = fake::DiagCalls();
  // Deinitialising makes exactly one service call, the deregistration, under the log lock.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DiagKind::kDeInit);
  EXPECT_TRUE(calls[0].logLockHeld);
  EXPECT_EQ(fake::LogLinesWithTag("REVIZE").size(), 0u);  // no line of its own

  fake::Reset();
  zvLogInit(16);
  EXPECT_EQ(bInit_Success, 1);
  // Both mutexes must be usable and free after the restart; a result of 0 shows both at once.
  EXPECT_EQ(pthread_mutex_trylock(&log_write_mutex), 0);
  pthread_mutex_unlock(&log_write_mutex);
  EXPECT_EQ(pthread_mutex_trylock(&zv::recorder_mutex), 0);
  pthread_mutex_unlock(&zv::recorder_mutex);
}

TEST_F(LifecycleTest, DeInitWithoutRegistrationWritesNothing) {
  fake::SetRegisterResult(0, ECONNREFUSED);
  zvLogInit(0);
  fake::Reset();
  // With the registration refused there is nothing to end, so neither a log line nor a service
  // call may appear.
  zvLogDeInit();
  EXPECT_TRUE(fake::LogLines().empty());
  EXPECT_TRUE(fake::DiagCalls().empty());
  zvLogInit(0);  // mutexes come back for the next test
}

}  // namespace
