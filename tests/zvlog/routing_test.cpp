/*
 * Checks where zvLogPrint delivers a text: to an Android log line, to a diagnostic send, to both
 * or to neither, depending on the priority and on whether adbLogPropertyValue is non-zero. The
 * tests call zvLogInit once and fake::Reset before a print, so that fake::LogLines and
 * fake::DiagSends hold just what that print produced.
 */
#include "tests/fakes/library_fixture.h"

namespace {

class RoutingTest : public LibraryTest {};

enum Diag { kNone, kPrint, kError };

struct Route {
  int32_t priority;
  bool mirror;
  const char *android;  // expected Android line, nullptr for none
  Diag diag;
};

TEST_F(RoutingTest, EveryPriorityTakesItsRoute) {
  // Priorities are matched as whole values, not bit by bit: 12 is 8 + 4, yet its row expects no
  // output at all. Mirroring does not matter to every priority: 8 has its Android line with or
  // without it, 32 has none either way.
  const Route routes[] = {
      {0, false, nullptr, kNone},
      {1, false, nullptr, kNone},
      {2, false, nullptr, kNone},
      {0, true, "msg", kPrint},
      {2, true, "msg", kPrint},
      {4, false, nullptr, kPrint},
      {4, true, "msg", kPrint},
      {8, false, "ZVLP_ERROR : msg", kError},
      {8, true, "ZVLP_ERROR : msg", kError},
      {16, false, nullptr, kPrint},
      {16, true, "ZVLP_CRITICAL : msg", kPrint},
      {32, false, nullptr, kPrint},
      {32, true, nullptr, kPrint},
      {64, false, "ZVLP_ERROR : msg", kError},
      {3, true, nullptr, kNone},
      {12, true, nullptr, kNone},
      {63, true, nullptr, kNone},
      {65, true, nullptr, kNone},
      {-1, true, nullptr, kNone},
      {INT32_MIN, true, nullptr, kNone},
  };
  zvLogInit(0);
  for (const auto &r : routes) {
    SCOPED_TRACE("priority " + std::to_string(r.priority) + (r.mirror ? " mirrored" : ""));
    fake::Reset();
    adbLogPropertyValue = r.mirror ? 2 : 0;  // any non-zero value mirrors
    zvLogPrint(r.priority, "msg");
    const auto lines = fake::LogLines();
    const auto sends = fake::DiagSends();
    if (r.android == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      // Must be an ASSERT, as lines[0] is read next; a failure ends the test and skips the
      // remaining rows.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].tag, "ZARer");
      EXPECT_EQ(lines[0].priority, 6);
      EXPECT_EQ(lines[0].message, r.android);
    }
    if (r.diag == kNone) {
      EXPECT_TRUE(sends.empty());
    } else {
      ASSERT_EQ(sends.size(), 1u);
      EXPECT_EQ(sends[0].desc->mask, r.diag == kError ? 8u : 4u);
      EXPECT_EQ(sends[0].text, "msg");
    }
  }
}

TEST_F(RoutingTest, AndroidLineComesBeforeTheDiagnosticCallAndTextIsNoFormat) {
  zvLogInit(0);
  fake::Reset();
  zvLogPrint(8, "50% %s %d");
  const auto calls = fake::DiagSends();
  const auto lines = fake::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(lines[0].message, "ZVLP_ERROR : 50% %s %d");
  EXPECT_EQ(calls[0].text, "50% %s %d");
  // Both kinds of record share one sequence, so their seq values can be compared.
  EXPECT_LT(lines[0].seq, calls[0].seq);
}

TEST_F(RoutingTest, NullTextCountsAsEmpty) {
  zvLogInit(0);
  fake::Reset();
  zvLogPrint(8, nullptr);
  ASSERT_EQ(fake::LogLines().size(), 1u);
  EXPECT_EQ(fake::LogLines()[0].message, "ZVLP_ERROR : ");
}

}  // namespace
