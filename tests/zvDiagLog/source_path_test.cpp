// A record's `file` is its path from the last "src" folder on: a checkout
// that itself lies under some ".../src/..." keeps only the library's part.
#include <string>

#include "outlets/diag_service.h"
#include "tests/fakes/library_fixture.h"

namespace diag_test {
void TraceUnderNestedSrc();  // nested_src_trace.cpp
}  // namespace diag_test

namespace {

template <size_t N>
std::string Trimmed(const char (&path)[N]) {
  return zv::diag::TrimSourcePath(path).text;
}

TEST(SourcePath, KeepsThePathFromTheLastSrcFolder) {
  const struct {
    std::string got, want;
  } cases[] = {
      {Trimmed("/work/zvutils/src/zvlog/lifecycle.cpp"), "src/zvlog/lifecycle.cpp"},
      {Trimmed("/home/dev/src/zvutils/src/zvlog/lifecycle.cpp"), "src/zvlog/lifecycle.cpp"},
      {Trimmed("/src/a/src/b/src/c.cpp"), "src/c.cpp"},
      {Trimmed("/src/src/x.cpp"), "src/x.cpp"},
      {Trimmed("src/zvlog/trace.cpp"), "src/zvlog/trace.cpp"},  // relative: no "/src/"
      {Trimmed("/a/srcs/b.cpp"), "/a/srcs/b.cpp"},
      {Trimmed("/a/mysrc/b.cpp"), "/a/mysrc/b.cpp"},
      {Trimmed("/a/b/src"), "/a/b/src"},
      {Trimmed(""), ""},
  };
  for (const auto &c : cases) EXPECT_EQ(c.got, c.want);
}

class NestedSourcePathTest : public LibraryTest {};

// The same through a record that a trace defines in place.
TEST_F(NestedSourcePathTest, ATraceRecordNamesTheLibrarysPartOnly) {
  StartLogging(0x10, /*mirror=*/false);
  diag_test::TraceUnderNestedSrc();
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_STREQ(sends[0].desc->file, "src/zvDiagLog/nested_src_trace.cpp");
  EXPECT_EQ(sends[0].desc->line, 8);
}

}  // namespace
