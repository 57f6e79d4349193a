#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/fakes/library_fixture.h"

namespace {

using fake::DiagKind;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kMax = UINT32_MAX;

class DeciderTest : public LibraryTest {
 protected:
  // Traced figures as the diagnostic service got them: {m_Qdn, m_Tqd}.
  static void ExpectTraced(uint32_t qdn, uint32_t tqd) {
    const auto sends = fake::DiagSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].kind, DiagKind::kSendVar);
    EXPECT_EQ(sends[0].count, 4u);
    EXPECT_EQ(sends[0].values,
              (std::vector<int64_t>{getpid(), gettid(), int64_t{qdn}, int64_t{tqd}}));
    // The service gets the values widened to 64 bits; the Android line
    // formats them with %d.
    EXPECT_EQ(sends[0].text, "[REVIZE] " + std::to_string(getpid()) + " " +
                                 std::to_string(gettid()) + " \"[RIVUDORazo]Qdn " +
                                 std::to_string(qdn) + " Tqd " + std::to_string(tqd) + "\"");
    const std::string text = "[RIVUDORazo]Qdn " + std::to_string(static_cast<int32_t>(qdn)) +
                             " Tqd " + std::to_string(static_cast<int32_t>(tqd));
    const auto lines = fake::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "REVIZE");
    EXPECT_EQ(lines[0].message, text);
  }
  static void ExpectNothingTraced() {
    EXPECT_TRUE(fake::DiagCalls().empty());
    EXPECT_TRUE(fake::LogLines().empty());
  }
};

// The default settings (factor 0.1, threshold 50) on a 176 x 144 picture,
// call after call from a zero figure.
TEST_F(DeciderTest, WorkedExampleWithDefaultSettings) {
  StartLogging(0x10, /*mirror=*/true);
  ASSERT_EQ(m_Alpha, 0.1f);
  ASSERT_EQ(m_Tqd, 50u);
  ASSERT_EQ(m_Qdn, 0u);

  struct Step {
    uint32_t flags;
    int32_t blockCount;
    uint32_t qdnAfter;
    int result;
    bool traced;
  };
  const Step steps[] = {
      {3, 10, 10, 0, true}, {3, 20, 31, 0, true},  {3, 20, 54, 1, true},  {3, 0, 59, 1, true},
      {2, 5, 0, 0, false},  {3, 99, 100, 1, true}, {1, 7, 100, 1, false}, {0, 7, 100, 0, false},
  };
  int call = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE("call " + std::to_string(++call));
    fake::Reset();
    EXPECT_EQ(videoPlaybackDecider(s.flags, s.blockCount, 176, 144), s.result);
    EXPECT_EQ(m_Qdn, s.qdnAfter);
    if (s.traced) {
      ExpectTraced(s.qdnAfter, 50);
    } else {
      ExpectNothingTraced();
    }
  }
}

struct Case {
  const char *what;
  float alpha;
  uint32_t tqd;
  uint32_t qdnBefore;
  uint32_t flags;
  int32_t blockCount;
  int32_t width;
  int32_t height;
  uint32_t qdnAfter;
  int result;
  bool traced;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class DeciderTable : public DeciderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DeciderTable, UpdatesTracesAndDecides) {
  const Case c = GetParam();
  StartLogging(0x10, /*mirror=*/true);
  m_Alpha = c.alpha;
  m_Tqd = c.tqd;
  m_Qdn = c.qdnBefore;
  EXPECT_EQ(videoPlaybackDecider(c.flags, c.blockCount, c.width, c.height), c.result);
  EXPECT_EQ(m_Qdn, c.qdnAfter);
  if (c.traced) {
    ExpectTraced(c.qdnAfter, c.tqd);
  } else {
    ExpectNothingTraced();
  }
}

// 160 x 160 is 100 blocks: there the term equals blockCount.
INSTANTIATE_TEST_SUITE_P(
    Flags, DeciderTable,
    ::testing::Values(
        Case{"flags 0 answers 0", 0.1f, 50, 77, 0, 99, 176, 144, 77, 0, false},
        Case{"flags 1 answers 1", 0.1f, 50, 77, 1, 99, 176, 144, 77, 1, false},
        Case{"flags 1 ignores the sizes", 0.1f, 50, 77, 1, -1, 0, -5, 77, 1, false},
        Case{"flags 4 as 0", 0.1f, 50, 77, 4, 99, 176, 144, 77, 0, false},
        Case{"flags 5 as 1", 0.1f, 50, 77, 5, 99, 176, 144, 77, 1, false},
        Case{"flags 0xFFFFFFFD as 1", 0.1f, 50, 77, 0xFFFFFFFDu, 99, 176, 144, 77, 1, false},
        Case{"flags 2 resets", 0.1f, 50, 77, 2, 99, 176, 144, 0, 0, false},
        Case{"flags 6 resets", 0.1f, 50, 77, 6, 99, 0, 0, 0, 0, false},
        Case{"flags 0xFFFFFFFE resets", 0.1f, 50, 77, 0xFFFFFFFEu, 99, 176, 144, 0, 0, false},
        Case{"flags 7 judges", 0.1f, 50, 31, 7, 20, 176, 144, 54, 1, true},
        Case{"flags 0xFFFFFFFF judges", 0.1f, 50, 31, 0xFFFFFFFFu, 20, 176, 144, 54, 1, true},
        Case{"width 0 cannot be judged", 0.1f, 50, 7, 3, 99, 0, 144, 7, 1, false},
        Case{"height 0 cannot be judged", 0.1f, 50, 7, 3, 99, 176, 0, 7, 1, false}));

INSTANTIATE_TEST_SUITE_P(
    Figure, DeciderTable,
    ::testing::Values(
        // Growth by the factor alone: 9 x 1.1 = 9.9 truncates back to 9.
        Case{"9 stays", 0.1f, 50, 9, 3, 0, 160, 160, 9, 0, true},
        Case{"10 becomes 11", 0.1f, 50, 10, 3, 0, 160, 160, 11, 0, true},
        Case{"45 becomes 49", 0.1f, 50, 45, 3, 0, 160, 160, 49, 0, true},
        Case{"46 becomes 50", 0.1f, 50, 46, 3, 0, 160, 160, 50, 0, true},
        // Term: per cent of the area, toward zero, uncapped.
        Case{"99 blocks of 176x144", 0.0f, 500, 0, 3, 99, 176, 144, 100, 0, true},
        Case{"10 blocks of 176x144", 0.0f, 500, 0, 3, 10, 176, 144, 10, 0, true},
        Case{"term beyond 100", 0.0f, 500, 0, 3, 300, 160, 160, 300, 0, true},
        Case{"negative term toward zero", 0.0f, 500, 20, 3, -10, 176, 144, 10, 0, true},
        Case{"negative width", 0.0f, 500, 20, 3, 5, -160, 160, 15, 0, true},
        Case{"both sizes negative", 0.0f, 500, 20, 3, 5, -160, -160, 25, 0, true},
        // Sizes whose product leaves 32 bits: the area is still their
        // product, not a wrapped 0 (65536 x 65536) or 65536 (65536 x 65537).
        Case{"area 2^32", 0.0f, 50, 0, 3, INT32_MAX, 65536, 65536, 12799, 1, true},
        Case{"area 2^32 + 2^16", 0.0f, 50, 0, 3, INT32_MAX, 65537, 65536, 12799, 1, true},
        Case{"sum below 0 stores 0", 0.1f, 500, 3, 3, -5, 160, 160, 0, 0, true},
        Case{"most negative block count", 0.1f, 500, 3, 3, INT32_MIN, 1, 1, 0, 0, true},
        // Each step is single precision: 2^24 + 1 is not a float.
        Case{"figure rounds to float", 0.0f, 0, 16777217, 3, 0, 160, 160, 16777216, 1, true},
        Case{"term rounds to float", 0.0f, 0, 0, 3, 16777217, 160, 160, 16777216, 1, true},
        // The product is rounded to float before the sum: in wider
        // arithmetic 1.1f x 1572869 = 1730155.94 would truncate to 1730155.
        Case{"product rounded to float", 0.1f, 0, 1572869, 3, 0, 160, 160, 1730156, 1, true},
        // ... and not fused with the sum: fma(1.3f, 10, -12) = 0.9999995.
        Case{"no fused multiply-add, 1.3", 0.3f, 0, 10, 3, -12, 160, 160, 1, 1, true},
        Case{"no fused multiply-add, 1.05", 0.05f, 0, 20, 3, -20, 160, 160, 1, 1, true},
        // Saturation at the top; the largest float below 2^32 is kept.
        Case{"grows past 2^32", 0.1f, 50, kMax, 3, 0, 160, 160, kMax, 1, true},
        Case{"huge term", 0.0f, 50, 0, 3, INT32_MAX, 1, 1, kMax, 1, true},
        Case{"largest float below 2^32", 0.0f, 50, 4294967040u, 3, 0, 160, 160, 4294967040u, 1,
             true},
        // A sum of exactly 2^32 is the first to saturate: from the figure
        // (2^32 - 1 is 2^32 as a float) and from the term (2^22 blocks in 25 pixels).
        Case{"figure sum exactly 2^32", 0.0f, 50, kMax, 3, 0, 160, 160, kMax, 1, true},
        Case{"term exactly 2^32", 0.0f, 50, 0, 3, 4194304, 5, 5, kMax, 1, true},
        // Factor 0: a plain running sum. NaN: every judging call stores 0.
        Case{"factor 0 adds", 0.0f, 50, 40, 3, 20, 160, 160, 60, 1, true},
        Case{"factor NaN", kNaN, 0, 40, 3, 20, 160, 160, 0, 0, true},
        Case{"factor -inf", -std::numeric_limits<float>::infinity(), 0, 40, 3, 20, 160, 160, 0, 0,
             true}));

INSTANTIATE_TEST_SUITE_P(
    Threshold, DeciderTable,
    ::testing::Values(
        Case{"equal to the threshold", 0.0f, 50, 50, 3, 0, 160, 160, 50, 0, true},
        Case{"one above the threshold", 0.0f, 50, 51, 3, 0, 160, 160, 51, 1, true},
        // "-1" as a threshold property: unsigned, so never exceeded.
        Case{"threshold -1 at saturation", 0.1f, kMax, kMax, 3, 99, 160, 160, kMax, 0, true},
        Case{"threshold 0, figure 0", 0.0f, 0, 0, 3, 0, 160, 160, 0, 0, true},
        Case{"threshold 0, figure 1", 0.0f, 0, 0, 3, 1, 160, 160, 1, 1, true},
        // Compared unsigned: a figure above 2^31 is not "negative".
        Case{"figure above 2^31", 0.0f, 50, 3000000000u, 3, 0, 160, 160, 3000000000u, 1, true}));

TEST_F(DeciderTest, FactorZeroGivesThePlainRunningSum) {
  StartLogging(0x10, /*mirror=*/false);
  m_Alpha = 0.0f;
  m_Tqd = 25;
  int results[4];
  const int32_t blocks[4] = {10, 0, 5, 20};
  for (int i = 0; i < 4; ++i) results[i] = videoPlaybackDecider(3, blocks[i], 160, 160);
  EXPECT_EQ(m_Qdn, 35u);
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  EXPECT_EQ(results[3], 1);
}

TEST_F(DeciderTest, ThresholdPropertyMinusOneIsNeverExceeded) {
  fake::SetProperty("persist.vendor.ims.quality_threshold", "-1");
  zvLogInit(0);
  ASSERT_EQ(m_Tqd, kMax);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(videoPlaybackDecider(3, INT32_MAX, 1, 1), 0);
  EXPECT_EQ(m_Qdn, kMax);
}

TEST_F(DeciderTest, FigureTraceFollowsPriorityBit16) {
  StartLogging(0xFFFF & ~0x10, /*mirror=*/true);
  m_Alpha = 0.0f;
  m_Tqd = 0;
  EXPECT_EQ(videoPlaybackDecider(3, 20, 160, 160), 1);
  EXPECT_EQ(m_Qdn, 20u);
  ExpectNothingTraced();

  logPriorityValue = 0x10;
  adbLogPropertyValue = 0;  // diagnostic message only
  EXPECT_EQ(videoPlaybackDecider(3, 5, 160, 160), 1);
  EXPECT_EQ(m_Qdn, 25u);
  EXPECT_EQ(fake::DiagSends().size(), 1u);
  EXPECT_TRUE(fake::LogLines().empty());
}

}  // namespace
