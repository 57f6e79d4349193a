// Logging from every thread at once: gated traces and event lines while
// another thread flips the switches, and control-log records into one
// stream. Afterwards nothing is lost, duplicated or torn.
#include <stdio.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/concurrency/stress.h"
#include "tests/fakes/library_fixture.h"
#include "zvlog/control_log_record.h"
#include "zvlog/trace.h"

namespace {

constexpr int kRounds = 400;

class ConcurrencyLogging : public LibraryTest {
 protected:
  // Thread ids as the library sees them, by test thread index.
  std::vector<int64_t> tids_ = std::vector<int64_t>(stress::kThreads, 0);
};

std::string Printf(const char *format, int a, int b) {
  char out[256];
  snprintf(out, sizeof out, format, a, b);
  return out;
}

// The switches are plain variables read without a lock by design; the
// thread below flips them while every other thread traces and logs. Bit 16
// stays set, so each trace under it must reach the diagnostic service;
// bit 2 and the mirror switch decide per call.
TEST_F(ConcurrencyLogging, TracesAndEventLinesFromEveryThreadWhileSwitchesChange) {
  StartLogging(zv::kTraceBit16 | zv::kTraceBit2, /*mirror=*/true);
  {
    stress::Background toggler([] {
      adbLogPropertyValue = static_cast<uint16_t>(adbLogPropertyValue ^ 1);
      logPriorityValue = static_cast<uint16_t>(logPriorityValue ^ zv::kTraceBit2);
    });
    stress::RunTogether(stress::kThreads, [this](int t) {
      tids_[static_cast<size_t>(t)] = gettid();
      for (int i = 0; i < kRounds; ++i) {
        ZV_TRACE(16, "RotateUVPlaneBy180Degrees width %d, height %d", int32_t{t}, int32_t{i});
        ZV_TRACE(2, "waiting for timedlock %lu ms", uint64_t{1000} * t + i);
        zvLogEventSimple(4, "T", t, "i=%d", i);
      }
    });
  }
  const int64_t pid = getpid();
  std::map<int64_t, int> threadOfTid;
  for (int t = 0; t < stress::kThreads; ++t) threadOfTid[tids_[static_cast<size_t>(t)]] = t;
  ASSERT_EQ(threadOfTid.size(), static_cast<size_t>(stress::kThreads));

  std::set<std::pair<int, int>> traced, gated, events;
  for (const auto &send : fake::DiagSends()) {
    EXPECT_TRUE(send.logLockHeld) << "diagnostic send outside log_write_mutex";
    if (fake::QuotedText(send) == "RotateUVPlaneBy180Degrees width %d, height %d") {
      ASSERT_EQ(send.values.size(), 4u);
      EXPECT_EQ(send.values[0], pid);
      const int t = static_cast<int>(send.values[2]);
      ASSERT_TRUE(t >= 0 && t < stress::kThreads);
      EXPECT_EQ(send.values[1], tids_[static_cast<size_t>(t)]) << "ids of another thread";
      EXPECT_TRUE(traced.emplace(t, static_cast<int>(send.values[3])).second) << "duplicate";
    } else if (fake::QuotedText(send) == "waiting for timedlock %lu ms") {
      ASSERT_EQ(send.values.size(), 3u);
      const int t = threadOfTid.at(send.values[1]);
      const int64_t v = send.values[2];
      EXPECT_EQ(v / 1000, t);
      EXPECT_TRUE(gated.emplace(t, static_cast<int>(v % 1000)).second) << "duplicate";
    } else {
      // An event line: "T| t || pid || tid |i=N", whole.
      int t = -1, p = -1, tid = -1, i = -1, end = 0;
      ASSERT_EQ(sscanf(send.text.c_str(), "T| %d || %d || %d |i=%d%n", &t, &p, &tid, &i, &end), 4)
          << send.text;
      EXPECT_EQ(static_cast<size_t>(end), send.text.size()) << send.text;
      EXPECT_EQ(p, pid);
      ASSERT_TRUE(t >= 0 && t < stress::kThreads) << send.text;
      EXPECT_EQ(tid, tids_[static_cast<size_t>(t)]) << send.text;
      EXPECT_TRUE(events.emplace(t, i).second) << "duplicate " << send.text;
    }
  }
  // Bit 16 never changed and priority 4 always reaches the diagnostic
  // print: every one of those arrived exactly once.
  EXPECT_EQ(traced.size(), static_cast<size_t>(stress::kThreads * kRounds));
  EXPECT_EQ(events.size(), static_cast<size_t>(stress::kThreads * kRounds));
  EXPECT_LE(gated.size(), static_cast<size_t>(stress::kThreads * kRounds));

  // Android lines come only while mirroring; each is one whole text.
  std::set<std::string> expectedRevize, expectedZarer;
  for (int t = 0; t < stress::kThreads; ++t) {
    for (int i = 0; i < kRounds; ++i) {
      expectedRevize.insert(Printf("RotateUVPlaneBy180Degrees width %d, height %d", t, i));
      expectedRevize.insert("waiting for timedlock " + std::to_string(1000 * t + i) + " ms");
      expectedZarer.insert("T| " + std::to_string(t) + " || " + std::to_string(pid) + " || " +
                           std::to_string(tids_[static_cast<size_t>(t)]) +
                           " |i=" + std::to_string(i));
    }
  }
  std::set<std::string> seen;
  for (const auto &line : fake::LogLines()) {
    EXPECT_EQ(line.priority, 6);
    const auto &expected = line.tag == "REVIZE" ? expectedRevize : expectedZarer;
    EXPECT_TRUE(expected.count(line.message) == 1) << line.tag << ": " << line.message;
    EXPECT_TRUE(seen.insert(line.message).second) << "duplicate: " << line.message;
  }
}

TEST_F(ConcurrencyLogging, ControlLogRecordsFromEveryThreadStayWholeAndCounted) {
  FILE *stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  fpControlLogs = stream;
  constexpr int32_t kMagic = 0x5a17c0de;
  stress::RunTogether(stress::kThreads, [this](int t) {
    tids_[static_cast<size_t>(t)] = gettid();
    for (int i = 0; i < kRounds; ++i) zvControlLogging(t, i, ~i, kMagic, t ^ (i << 8));
  });
  fpControlLogs = nullptr;

  fflush(stream);
  const long size = ftell(stream);
  ASSERT_EQ(size, static_cast<long>(sizeof(zv::ControlLogRecord)) * stress::kThreads * kRounds);
  std::vector<zv::ControlLogRecord> records(static_cast<size_t>(stress::kThreads * kRounds));
  rewind(stream);
  ASSERT_EQ(fread(records.data(), sizeof records[0], records.size(), stream), records.size());
  fclose(stream);

  std::vector<std::vector<int>> seen(stress::kThreads, std::vector<int>(kRounds, 0));
  for (const auto &r : records) {
    // Every field of a record comes from one call: a torn or shifted record
    // fails one of these.
    ASSERT_EQ(r.processId, getpid());
    ASSERT_EQ(r.value[3], kMagic);
    const int t = r.value[0];
    const int i = r.value[1];
    ASSERT_TRUE(t >= 0 && t < stress::kThreads && i >= 0 && i < kRounds);
    ASSERT_EQ(r.value[2], ~i);
    ASSERT_EQ(r.value[4], t ^ (i << 8));
    ASSERT_EQ(r.threadId, tids_[static_cast<size_t>(t)]);
    ++seen[static_cast<size_t>(t)][static_cast<size_t>(i)];
  }
  for (int t = 0; t < stress::kThreads; ++t) {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(i)], 1)
          << "thread " << t << " record " << i;
    }
  }
}

}  // namespace
