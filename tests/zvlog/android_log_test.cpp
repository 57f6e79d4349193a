// The Android-log funnel: each tag's name, the error priority, lines cut
// exactly where liblog cuts the lines it formats itself, and errno kept.
#include "outlets/android_log.h"

#include <android/log.h>
#include <errno.h>
#include <stdarg.h>

#include "tests/fakes/library_fixture.h"

namespace {

using zv::AndroidLog;
using zv::LogTag;

class AndroidLogTest : public LibraryTest {};

TEST_F(AndroidLogTest, EachTagIsWrittenAtTheErrorPriority) {
  const struct {
    LogTag tag;
    const char *name;
  } tags[] = {
      {LogTag::kTrace, "REVIZE"}, {LogTag::kRouting, "ZARer"}, {LogTag::kChannel, "Diag_Lib"}};
  for (const auto &t : tags) {
    SCOPED_TRACE(t.name);
    fake::Reset();
    AndroidLog(t.tag, "%s %d %lu", "text", -7, 18446744073709551615ul);
    const auto lines = fake::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, t.name);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[0].message, "text -7 18446744073709551615");
  }
}

// Formatted here first, a line still reaches the log as __android_log_print
// alone would have written it, however long.
TEST_F(AndroidLogTest, LongLinesAreCutAsTheAndroidLogCutsItsOwn) {
  for (size_t length : {1000u, 1010u, 1011u, 1012u, 1013u, 5000u}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    fake::Reset();
    AndroidLog(LogTag::kRouting, "ZVLP_ERROR : %s", text.c_str());
    __android_log_print(ANDROID_LOG_ERROR, "ZARer", "ZVLP_ERROR : %s", text.c_str());
    const auto lines = fake::LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, lines[1].message);
  }
  // The premise: liblog does cut the longest of them.
  EXPECT_LT(fake::LogLines()[1].message.size(), 5000u);
}

void ThroughVaList(LogTag tag, const char *format, ...) __attribute__((format(printf, 2, 3)));
void ThroughVaList(LogTag tag, const char *format, ...) {
  va_list args;
  va_start(args, format);
  zv::AndroidLogV(tag, format, args);
  va_end(args);
}

// The formatting and the log may both change errno, even when a line is
// written: here the formatting fails on a wide character the C locale cannot
// convert (EILSEQ), and the log's stand-in sets EBADF (which this host's
// liblog puts back itself). Both forms give the caller its own errno back.
TEST_F(AndroidLogTest, BothFormsKeepTheCallersErrno) {
  const struct {
    const char *what;
    void (*write)(LogTag, const char *, ...);
  } forms[] = {{"variadic", AndroidLog}, {"va_list", ThroughVaList}};
  for (const auto &f : forms) {
    SCOPED_TRACE(f.what);
    fake::Reset();
    fake::SetErrnoAfterEveryCall(EBADF);
    errno = ETIMEDOUT;
    f.write(LogTag::kRouting, "%s %ls", "kept", L"\u00e9");
    EXPECT_EQ(errno, ETIMEDOUT);
    const auto lines = fake::LogLines();
    ASSERT_EQ(lines.size(), 1u);  // the premise: the log was written
    EXPECT_EQ(lines[0].tag, "ZARer");
  }
  // The va_list form writes what the variadic one writes.
  fake::Reset();
  AndroidLog(LogTag::kTrace, "%s %d %lu", "text", -7, 18446744073709551615ul);
  ThroughVaList(LogTag::kTrace, "%s %d %lu", "text", -7, 18446744073709551615ul);
  const auto lines = fake::LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].tag, lines[0].tag);
  EXPECT_EQ(lines[1].message, lines[0].message);
}

}  // namespace
