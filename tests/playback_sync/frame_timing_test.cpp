#include <gtest/gtest.h>

#include "zvutils.h"

namespace {

// (2^63 - 1) / 1000: the largest lead, in microseconds, that still counts.
constexpr uint64_t kBound = 9223372036854775ull;

struct SkipCase {
  const char *what;
  uint64_t now;
  uint64_t reference;
  uint32_t fps;
  int want;
};

void PrintTo(const SkipCase &c, std::ostream *os) { *os << c.what; }

class SkipFrameTable : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipFrameTable, ComparesWithTheDueTime) {
  const SkipCase c = GetParam();
  EXPECT_EQ(skipFrame(c.now, c.reference, c.fps), c.want) << c.what;
}

// Due time in microseconds: reference / 1000 + 1e6 / fps - 10,000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkipFrameTable,
    ::testing::Values(
        // 25 fps after 1 s: due at 1,030,000 us.
        SkipCase{"1 ns before due", 1029999999, 1000000000, 25, 0},
        SkipCase{"at due", 1030000000, 1000000000, 25, 1},
        SkipCase{"much later", 5000000000000, 1000000000, 25, 1},
        SkipCase{"last lead inside the bound", (1030000 + kBound - 1) * 1000, 1000000000, 25, 1},
        SkipCase{"lead equal to the bound", (1030000 + kBound) * 1000, 1000000000, 25, 0},
        SkipCase{"now long before due wraps", 0, 1000000000, 25, 0},
        // Sub-microsecond parts are dropped from both times.
        SkipCase{"reference fraction dropped", 1030000000, 1000000999, 25, 1},
        SkipCase{"now fraction dropped", 1029999999, 1000000000, 25, 0},
        // Period truncates: 1e6 / 3 = 333,333 us.
        SkipCase{"fps 3 before", 323332999, 0, 3, 0}, SkipCase{"fps 3 at", 323333000, 0, 3, 1},
        // The slowest rate: 1 fps is a period of a whole second.
        SkipCase{"fps 1 before", 989999999, 0, 1, 0}, SkipCase{"fps 1 at", 990000000, 0, 1, 1},
        // fps 0 and fps above 1e6 both give a period of 0.
        SkipCase{"fps 0 before", 9999999, 20000000, 0, 0},
        SkipCase{"fps 0 at", 10000000, 20000000, 0, 1},
        SkipCase{"fps 1000001 before", 9999999, 20000000, 1000001, 0},
        SkipCase{"fps 1000001 at", 10000000, 20000000, 1000001, 1},
        SkipCase{"fps max at", 10000000, 20000000, UINT32_MAX, 1},
        SkipCase{"fps 1e6 has period 1", 10000999, 20000000, 1000000, 0},
        SkipCase{"fps 1e6 at", 10001000, 20000000, 1000000, 1},
        // Due time before time zero (reference 0, 200 fps: due -5,000 us).
        SkipCase{"due before zero, now 0", 0, 0, 200, 1},
        SkipCase{"due before zero, last inside", (kBound - 5000 - 1) * 1000, 0, 200, 1},
        SkipCase{"due before zero, at bound", (kBound - 5000) * 1000, 0, 200, 0},
        SkipCase{"due before zero, now max", UINT64_MAX, 0, 200, 0},
        // Due exactly at zero, and a due time just after zero.
        SkipCase{"due at zero", 0, 5000000, 200, 1}, SkipCase{"due 30 ms, now 0", 0, 0, 25, 0},
        SkipCase{"due 30 ms, now 29.999999 ms", 29999999, 0, 25, 0},
        SkipCase{"due 30 ms, at", 30000000, 0, 25, 1},
        // Both at the end of the nanosecond clock: nothing wraps.
        SkipCase{"end of the clock", UINT64_MAX, UINT64_MAX, 0, 1}));

}  // namespace
