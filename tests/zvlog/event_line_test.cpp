/*
 * Checks the line that zvLogEventSimple builds and where it goes. The parts are prefix, value,
 * process id, thread id and formatted text, as in "EVT| 7 || 100 || 101 |x=5". With the fixture's
 * settings, priority 8 reaches both the Android log and the diagnostic service, 32 the service
 * alone and 3 neither. Most tests use 32, so that a single send carries the line to compare.
 */
#include <pthread.h>
#include <unistd.h>

#include <string>

#include "tests/fakes/library_fixture.h"

namespace {

class EventLineTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    StartLogging(0, /*mirror=*/true);
  }

  // Uses the calling thread's id, so it must run on the thread that logs the event.
  static std::string Ids() {
    return "| " + std::to_string(getpid()) + " || " + std::to_string(gettid()) + " |";
  }

  // The line as the diagnostic service received it.
  static std::string SentLine() {
    const auto sends = fake::DiagSends();
    EXPECT_EQ(sends.size(), 1u);
    return sends.empty() ? std::string() : sends.back().text;
  }
};

TEST_F(EventLineTest, BuildsPrefixValueIdsAndText) {
  zvLogEventSimple(8, "EVT", 7, "x=%d", 5);
  const std::string line = "EVT| 7 |" + Ids() + "x=5";
  const auto lines = fake::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].tag, "ZARer");
  EXPECT_EQ(lines[0].message, "ZVLP_ERROR : " + line);
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].desc->mask, 8u);
  EXPECT_EQ(sends[0].text, line);
  // Built and routed entirely under the lock the traces take.
  EXPECT_TRUE(lines[0].logLockHeld);
  EXPECT_TRUE(sends[0].logLockHeld);
  // A result of 0 means the lock was free and is now held here, hence the unlock that follows.
  EXPECT_EQ(pthread_mutex_trylock(&log_write_mutex), 0);  // released afterwards
  pthread_mutex_unlock(&log_write_mutex);
}

TEST_F(EventLineTest, PriorityOnlySelectsTheRoute) {
  zvLogEventSimple(32, "EVT", 7, "x");
  EXPECT_TRUE(fake::LogLines().empty());
  EXPECT_EQ(SentLine(), "EVT| 7 |" + Ids() + "x");
  fake::Reset();
  zvLogEventSimple(3, "EVT", 7, "x");
  EXPECT_TRUE(fake::LogLines().empty());
  EXPECT_TRUE(fake::DiagSends().empty());
}

TEST_F(EventLineTest, PrefixIsCutAndNeverAFormat) {
  zvLogEventSimple(32, "", 1, "t");
  EXPECT_EQ(SentLine(), "| 1 |" + Ids() + "t");

  fake::Reset();
  // The prefix is copied as text. Taken as a format, "%n" would write through an argument nobody
  // passed.
  zvLogEventSimple(32, "%d%s%n", 1, "t");
  EXPECT_EQ(SentLine(), "%d%s%n| 1 |" + Ids() + "t");

  fake::Reset();
  const std::string longPrefix(200, 'p');
  zvLogEventSimple(32, longPrefix.c_str(), -5, "t");
  // Only the first 127 of the 200 characters remain, while the value and the ids follow whole.
  EXPECT_EQ(SentLine(), std::string(127, 'p') + "| -5 |" + Ids() + "t");

  fake::Reset();
  zvLogEventSimple(32, nullptr, 1, "t");  // null counts as empty
  EXPECT_EQ(SentLine(), "| 1 |" + Ids() + "t");
}

TEST_F(EventLineTest, LineIsCutAt511CharactersWithNumericFieldsWhole) {
  // The longest prefix and the longest value, 11 characters for INT32_MIN, make the head as long
  // as these two can. The cut still falls in the text, which fills whatever the head leaves of the
  // 511 characters.
  const std::string longPrefix(127, 'p');
  const std::string text(600, 't');
  zvLogEventSimple(32, longPrefix.c_str(), INT32_MIN, "%s", text.c_str());
  const std::string head = longPrefix + "| -2147483648 |" + Ids();
  const std::string line = SentLine();
  ASSERT_EQ(line.size(), 511u);
  EXPECT_EQ(line.substr(0, head.size()), head);
  EXPECT_EQ(line.substr(head.size()), std::string(511 - head.size(), 't'));
}

TEST_F(EventLineTest, NullFormatDoesNothingAndTakesNoLock) {
  // Held by this very thread: a lock attempt would deadlock (the test
  // program's timeout would fail it).
  ASSERT_EQ(pthread_mutex_lock(&log_write_mutex), 0);
  zvLogEventSimple(8, "EVT", 7, nullptr);
  pthread_mutex_unlock(&log_write_mutex);
  EXPECT_TRUE(fake::LogLines().empty());
  EXPECT_TRUE(fake::DiagSends().empty());
}

TEST_F(EventLineTest, EventRecordHasNoEffect) {
  zvLogEventRecord();
  EXPECT_TRUE(fake::LogLines().empty());
  // Looks at every service call, not just the sends, so a registration or an allocation would fail
  // it too.
  EXPECT_TRUE(fake::DiagCalls().empty());
}

}  // namespace
