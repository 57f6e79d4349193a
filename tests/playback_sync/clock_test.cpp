/*
 * Checks getCurrentSystemTime against CLOCK_MONOTONIC: readings taken just before and after the
 * call must bracket the one it hands back, and its result must be that reading in whole
 * milliseconds.
 */
#include <gtest/gtest.h>
#include <time.h>

#include "zvutils.h"

namespace {

int64_t MonotonicNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

TEST(SystemTime, MillisecondsOfTheMonotonicReadingItHandsBack) {
  const int64_t before = MonotonicNs();
  // No monotonic reading is negative, so an out parameter left unfilled fails the lower bound
  // below.
  struct timespec reading = {-1, -1};
  const int64_t ms = getCurrentSystemTime(&reading);
  const int64_t after = MonotonicNs();

  const int64_t readingNs = int64_t{reading.tv_sec} * 1000000000 + reading.tv_nsec;
  EXPECT_GE(readingNs, before);
  EXPECT_LE(readingNs, after);
  // Truncated, not rounded, and the same reading as the one handed back.
  EXPECT_EQ(ms, int64_t{reading.tv_sec} * 1000 + reading.tv_nsec / 1000000);
}

TEST(SystemTime, NullOutIsAllowedAndTheClockDoesNotRunBack) {
  const int64_t first = getCurrentSystemTime(nullptr);
  const int64_t second = getCurrentSystemTime(nullptr);
  EXPECT_LE(first, second);
  // Both sides drop the sub-millisecond part, so equality is allowed.
  EXPECT_LE(second, MonotonicNs() / 1000000);
}

}  // namespace
