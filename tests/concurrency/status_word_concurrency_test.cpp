// The image-send status word under concurrent readers and writers: every
// value read is one that some thread stored whole, and under ThreadSanitizer
// the accessors are free of data races (plain accesses would be reported).
#include <atomic>
#include <chrono>

#include "tests/concurrency/stress.h"
#include "tests/fakes/library_fixture.h"

namespace {

class ConcurrencyStatusWord : public LibraryTest {};

// Writer t stores only values whose two halves both equal t + 1, so a torn
// or invented value shows as halves that differ or lie out of range.
int32_t Pattern(int t) { return static_cast<int32_t>(0x00010001u * static_cast<uint32_t>(t + 1)); }

TEST_F(ConcurrencyStatusWord, ReadersSeeOnlyStoredValues) {
  constexpr int kWriters = stress::kThreads / 2;
  constexpr int kRounds = 20000;
  setImageSendStatus(Pattern(0));
  std::atomic<int> bad{0};
  std::atomic<int> reads{0};
  stress::RunTogether(stress::kThreads, [&](int t) {
    if (t < kWriters) {
      for (int i = 0; i < kRounds; ++i) setImageSendStatus(Pattern(t));
      return;
    }
    for (int i = 0; i < kRounds; ++i) {
      const uint32_t v = static_cast<uint32_t>(getImageSendStatus());
      const uint32_t hi = v >> 16;
      if (hi != (v & 0xFFFFu) || hi < 1 || hi > kWriters)
        bad.fetch_add(1, std::memory_order_relaxed);
    }
    reads.fetch_add(kRounds, std::memory_order_relaxed);
  });
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(reads.load(), (stress::kThreads - kWriters) * kRounds);
  const uint32_t last = static_cast<uint32_t>(getImageSendStatus());
  EXPECT_EQ(last >> 16, last & 0xFFFFu);
}

}  // namespace
