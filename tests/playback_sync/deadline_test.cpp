#include "playback_sync/deadline.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kNs = 1000000000;
constexpr uint64_t kCallersMaxMs = 18446744073709ull;  // timeoutMs * 1e6 still fits 64 bits

struct DeadlineCase {
  int64_t sec;
  int64_t nsec;
  uint64_t timeoutMs;
  int64_t wantSec;
  int64_t wantNsec;
};

void PrintTo(const DeadlineCase &c, std::ostream *os) {
  *os << c.sec << "s+" << c.nsec << "ns+" << c.timeoutMs << "ms";
}

class DeadlineTable : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(DeadlineTable, AddsTheTimeoutAndCarries) {
  const DeadlineCase c = GetParam();
  const struct timespec reading = {static_cast<time_t>(c.sec), static_cast<long>(c.nsec)};
  const struct timespec d = zv::DeadlineAfter(reading, c.timeoutMs);
  EXPECT_EQ(d.tv_sec, c.wantSec);
  EXPECT_EQ(d.tv_nsec, c.wantNsec);
}

constexpr int64_t kNow = 1766417000;  // a wall clock of our time, in seconds
constexpr int64_t kMaxSec = std::numeric_limits<time_t>::max();
constexpr int64_t kMinSec = std::numeric_limits<time_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Readings, DeadlineTable,
    ::testing::Values(
        // The frame semaphore's 300 ms and a 1.5 s recorder wait at 5.8 s.
        DeadlineCase{5, 800000000, 300, 6, 100000000},
        DeadlineCase{5, 800000000, 1500, 7, 300000000}, DeadlineCase{5, 800000000, 0, 5, 800000000},
        // Carry exactly at, just below and just above a whole second.
        DeadlineCase{5, 1000000, 999, 6, 0}, DeadlineCase{5, 999999, 999, 5, 999999999},
        DeadlineCase{5, 999999999, 1, 6, 999999},
        // Whole seconds of the timeout never touch the nanoseconds.
        DeadlineCase{5, 123456789, 86400000, 86405, 123456789},
        // Near the callers' maximum: the nanosecond sum would overflow a
        // signed 64-bit field, the split keeps every digit.
        DeadlineCase{kNow, 999999999, kCallersMaxMs, kNow + 18446744073 + 1, 708999999},
        DeadlineCase{0, 0, UINT64_MAX, 18446744073709551, 615000000},
        // A deadline beyond time_t saturates instead of wrapping into the past.
        DeadlineCase{kMaxSec - 1, 500000000, 2000, kMaxSec, 999999999},
        DeadlineCase{kMaxSec, 0, 0, kMaxSec, 0},
        // ... and one before the smallest time_t at the smallest: the
        // reading's -1 ns borrows a second that is not there.
        DeadlineCase{kMinSec, -1, 0, kMinSec, 0}, DeadlineCase{kMinSec, 0, 0, kMinSec, 0},
        // Readings outside 0..999,999,999 (never from the clock) still
        // come out in range.
        DeadlineCase{5, 1500000000, 0, 6, 500000000}, DeadlineCase{5, -1, 0, 4, 999999999}));

// Against the plain sum in 128 bits, over timeouts that span the whole range.
TEST(Deadline, MatchesTheExactSumForEveryMagnitude) {
  const struct timespec reading = {static_cast<time_t>(kNow), 987654321};
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t timeoutMs = (state >> (i % 64)) % (kCallersMaxMs + 1);
    const __int128 total = static_cast<__int128>(kNow) * kNs + reading.tv_nsec +
                           static_cast<__int128>(timeoutMs) * 1000000;
    const struct timespec d = zv::DeadlineAfter(reading, timeoutMs);
    ASSERT_EQ(d.tv_sec, static_cast<int64_t>(total / kNs)) << timeoutMs;
    ASSERT_EQ(d.tv_nsec, static_cast<int64_t>(total % kNs)) << timeoutMs;
  }
}

TEST(Deadline, RealtimeDeadlineStartsFromTheWallClock) {
  struct timespec before, after;
  clock_gettime(CLOCK_REALTIME, &before);
  const struct timespec d = zv::RealtimeDeadline(1500);
  clock_gettime(CLOCK_REALTIME, &after);
  const auto ns = [](const struct timespec &t) { return int64_t{t.tv_sec} * kNs + t.tv_nsec; };
  EXPECT_GE(ns(d), ns(before) + 1500000000);
  EXPECT_LE(ns(d), ns(after) + 1500000000);
  EXPECT_GE(d.tv_nsec, 0);
  EXPECT_LT(d.tv_nsec, kNs);
}

}  // namespace
