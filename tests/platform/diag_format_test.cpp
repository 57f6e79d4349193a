/*
 * Checks how FormatDiagMessage expands a format whose arguments come from two queues, one of
 * 64-bit integers and one of texts, each consumed in order as the conversions ask. The Format
 * helper runs it on a buffer of a chosen size and also requires the returned length to match the
 * text written.
 */
#include "host/diag_format.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

namespace {

struct Args {
  std::vector<int64_t> ints;
  std::vector<const char *> texts;
  size_t i = 0, t = 0;
  // Yields 0 once the values run out, so a surplus conversion never reads past the vector.
  int64_t NextInt() { return i < ints.size() ? ints[i++] : 0; }
  const char *NextText() { return t < texts.size() ? texts[t++] : ""; }
};

std::string Format(const char *format, Args args, size_t size = 256) {
  std::vector<char> out(size);
  const size_t n = zv_host::FormatDiagMessage(out.data(), out.size(), format, args);
  EXPECT_EQ(n, strlen(out.data()));
  return out.data();
}

TEST(DiagFormat, ExpandsWidenedValuesAndTexts) {
  EXPECT_EQ(Format("[REVIZE] %d %d \"Qdn %d Tqd %d\"", {{100, 101, -5, 4294967295}, {}}),
            "[REVIZE] 100 101 \"Qdn -5 Tqd 4294967295\"");
  EXPECT_EQ(Format("%lu %u %x %ld", {{INT64_MAX, -1, 255, INT64_MIN}, {}}),
            "9223372036854775807 18446744073709551615 ff -9223372036854775808");
  EXPECT_EQ(Format("%s", {{}, {"100% %s %d"}}), "100% %s %d");
  EXPECT_EQ(Format("%% %c|%q|%", {{'A'}, {}}), "% A|%q|%");
  // Every length modifier of the widened integers, and %i as %d.
  EXPECT_EQ(Format("%zu %td %i %jd %hd %lld %zx", {{-1, -2, -3, -4, -5, -6, 255}, {}}),
            "18446744073709551615 -2 -3 -4 -5 -6 ff");
  EXPECT_EQ(Format("[%s]", {{}, {nullptr}}), "[(null)]");
}

TEST(DiagFormat, CutsToTheBufferAndTerminates) {
  // The size includes the terminator: 5 bytes keep four characters, 1 byte keeps none.
  EXPECT_EQ(Format("%s", {{}, {"abcdefghij"}}, 5), "abcd");
  EXPECT_EQ(Format("%d", {{-1234567}, {}}, 4), "-12");
  EXPECT_EQ(Format("x", {}, 1), "");
}

}  // namespace
