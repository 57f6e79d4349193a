// The --pid/--tid filter and the relative time, over tables of records.
#include "zvctllog/selection.h"

#include <gtest/gtest.h>
#include <stdint.h>

namespace {

using zvctllog::Filter;
using zvctllog::Record;
using zvctllog::RelativeTime;

// want is wide enough to tell 4294967295 from -1, which a 32-bit field would not do.
struct RelativeCase {
  const char *name;
  uint32_t firstMs, laterMs;
  int64_t want;
};

class RelativeTimeTest : public testing::TestWithParam<RelativeCase> {};

// The difference modulo 2^32 as a signed 32-bit value, at the ends of its
// range and across the wrap of the stamps.
TEST_P(RelativeTimeTest, IsTheSignedDifferenceModulo2To32) {
  const RelativeCase &c = GetParam();
  RelativeTime relative;
  // The first stamp given becomes the origin and reads as 0, so the order of the calls matters and
  // each case needs a fresh object.
  EXPECT_EQ(relative.Of(c.firstMs), 0);
  EXPECT_EQ(relative.Of(c.laterMs), c.want);
  // Always from the first stamp, not the one before.
  EXPECT_EQ(relative.Of(c.firstMs), 0);
}

// Unsigned arithmetic carries sums and differences round 2^32: for across_wrap, 1 - 4294967295
// leaves 2. A step of 2^31 is the first to read as negative, which is why INT32_MAX and 1u << 31
// stand side by side.
INSTANTIATE_TEST_SUITE_P(Stamps, RelativeTimeTest,
                         testing::Values(RelativeCase{"same", 5, 5, 0},
                                         RelativeCase{"later", 1000, 1250, 250},
                                         RelativeCase{"earlier", 1000, 990, -10},
                                         RelativeCase{"largest_positive", 0, INT32_MAX, INT32_MAX},
                                         RelativeCase{"just_past_largest", 0, 1u << 31, INT32_MIN},
                                         RelativeCase{"largest_positive_across_wrap", 4000000000u,
                                                      4000000000u + INT32_MAX, INT32_MAX},
                                         RelativeCase{"across_wrap", UINT32_MAX, 1, 2},
                                         RelativeCase{"one_before", 0, UINT32_MAX, -1}),
                         [](const testing::TestParamInfo<RelativeCase> &info) {
                           return info.param.name;
                         });

struct FilterCase {
  const char *name;
  Filter filter;
  bool selected[3];  // of pid 7 tid 7, pid 7 tid 8, pid 9 tid 8
};

class FilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, SelectsTheRecordsOfEveryIdGiven) {
  // Two records share pid 7 and two share tid 8, so one of these ids alone picks a pair and both
  // together only the middle record.
  const Record records[3] = {{0, 7, 7, {}}, {0, 7, 8, {}}, {0, 9, 8, {}}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetParam().filter.Selects(records[i]), GetParam().selected[i]) << "record " << i;
  }
}

// The flags say whether an id counts, not its value: pid_zero, with its flag set and pid 0,
// selects none of the three records, while the case none, with the same zeros and no flag, selects
// them all.
Filter Ids(bool pidGiven, int32_t pid, bool tidGiven, int32_t tid) {
  Filter f;
  f.pidGiven = pidGiven;
  f.pid = pid;
  f.tidGiven = tidGiven;
  f.tid = tid;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Ids, FilterTest,
    testing::Values(FilterCase{"none", Ids(false, 0, false, 0), {true, true, true}},
                    FilterCase{"pid", Ids(true, 7, false, 0), {true, true, false}},
                    FilterCase{"tid", Ids(false, 0, true, 8), {false, true, true}},
                    FilterCase{"pid_and_tid", Ids(true, 7, true, 8), {false, true, false}},
                    FilterCase{"pid_zero", Ids(true, 0, false, 0), {false, false, false}},
                    FilterCase{"tid_zero", Ids(false, 0, true, 0), {false, false, false}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

}  // namespace
