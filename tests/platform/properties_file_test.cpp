#include "host/properties_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/platform/property_file_fixture.h"
#include "zv_platform/properties.h"

namespace {

using property_test::FindOnDisk;
using property_test::TempFile;
using zv_host::FindProperty;
using zv_host::PropertyFilePasses;

std::string Find(const std::string &file, const char *key, bool *found = nullptr) {
  char value[92];
  memset(value, 'Z', sizeof value);
  const bool ok = FindProperty(file.data(), file.size(), key, value, sizeof value);
  if (found != nullptr) *found = ok;
  return ok ? std::string(value) : std::string("<unset>");
}

TEST(PropertiesFile, ReadsBuildPropLines) {
  const std::string file =
      "# a comment\n"
      "\n"
      "   \n"
      "a.b=1\r\n"
      "  spaced.key  =  two words  \n"
      "no equals sign here\n"
      "=orphan value\n"
      "#a.c=commented\n"
      "a.c=first\n"
      "a.c=last\n"
      "empty=\n"
      "eq=x=y\n"
      "tail=no newline";
  EXPECT_EQ(Find(file, "a.b"), "1");
  EXPECT_EQ(Find(file, "spaced.key"), "two words");
  EXPECT_EQ(Find(file, "a.c"), "last");
  EXPECT_EQ(Find(file, "eq"), "x=y");
  EXPECT_EQ(Find(file, "tail"), "no newline");
  EXPECT_EQ(Find(file, "a"), "<unset>");
  EXPECT_EQ(Find(file, "no equals sign here"), "<unset>");
  bool found = false;
  EXPECT_EQ(Find(file, "empty", &found), "");
  EXPECT_TRUE(found);
}

TEST(PropertiesFile, OverlongValueIsCutAndTerminated) {
  const std::string file = "long=" + std::string(500, 'v') + "\nafter=ok\n";
  EXPECT_EQ(Find(file, "long"), std::string(91, 'v'));
  EXPECT_EQ(Find(file, "after"), "ok");
}

// Lines of any length, in memory and on disk alike: long blanks hide nothing,
// long lines of other keys and long comments leave the next line intact.
struct LineCase {
  const char *what;
  std::string file;
  std::string key;
  std::string want;  // "<unset>" when not defined
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << c.what; }

class LongLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(LongLines, ReadWholeOrSkippedWhole) {
  const LineCase &c = GetParam();
  EXPECT_EQ(Find(c.file, c.key.c_str()), c.want) << "in memory";
  char value[PROP_VALUE_MAX];
  memset(value, 'Z', sizeof value);
  const bool found =
      zv_host::FindPropertyThroughTable(c.file.data(), c.file.size(), c.key.c_str(), value);
  EXPECT_EQ(found ? std::string(value) : std::string("<unset>"), c.want) << "through the table";
  TempFile f(c.file);
  EXPECT_EQ(FindOnDisk(f.path(), c.key.c_str()), c.want) << "on disk";
}

const std::string k2000(2000, ' ');
const std::string kKey = "persist.vendor.ims.quality_threshold";
const std::string kKey127 = std::string(120, 'k') + ".key127";
const std::string kKey128 = std::string(120, 'k') + ".key_128";

INSTANTIATE_TEST_SUITE_P(
    Cases, LongLines,
    ::testing::Values(
        LineCase{"2000 blanks before the key", k2000 + kKey + "=75\n", kKey, "75"},
        LineCase{"2000 blanks around '='", kKey + k2000 + "=" + k2000 + "75\n", kKey, "75"},
        LineCase{"2000 blanks after the value", kKey + "=75" + k2000 + "\r\n", kKey, "75"},
        LineCase{"2000 tabs and blanks, no newline", std::string(2000, '\t') + kKey + " = 75", kKey,
                 "75"},
        LineCase{"blanks inside the key", "a  b=1\n", "a  b", "1"},
        LineCase{"other blanks inside the key", "a \tb=1\n", "a  b", "<unset>"},
        LineCase{"key followed by more after blanks", "a b=1\n", "a", "<unset>"},
        // A key's blanks count only while they match: once one does not,
        // no later blank or byte can make the key ours.
        LineCase{"a tab where ours has none", "a\tb=1\n", "ab", "<unset>"},
        LineCase{"a tab, then our blank", "a\t b=1\n", "a b", "<unset>"},
        LineCase{"our blank, then a tab", "a \tb=1\n", "a b", "<unset>"},
        LineCase{"two blanks where ours has one", "a  b=1\n", "a b", "<unset>"},
        // '#' opens a comment only as a line's first non-blank.
        LineCase{"a comment is no definition", "#a=1\n", "#a", "<unset>"},
        LineCase{"an indented comment is none", " \t#a=1\n", "#a", "<unset>"},
        LineCase{"'#' inside a key is the key's", "a#=1\n", "a#", "1"},
        LineCase{"a longer key with ours as prefix", kKey + "_x=1\n" + kKey + "x=2\n", kKey,
                 "<unset>"},
        LineCase{"ours is longer", "a.b=1\n", "a.bc", "<unset>"},
        LineCase{"5000-byte value of another key first",
                 "x=" + std::string(5000, 'y') + "\n" + kKey + "=75\n", kKey, "75"},
        LineCase{"5000-byte key first", std::string(5000, 'k') + "=1\n" + kKey + "=75\n", kKey,
                 "75"},
        LineCase{"5000-byte comment naming the key",
                 "#" + std::string(5000, 'c') + "\n" + kKey + "=75\n#" + kKey + "=1\n", kKey, "75"},
        LineCase{"a long line holding the key after 1024 bytes",
                 std::string(1100, 'z') + " " + kKey + "=1\n" + kKey + "=75\n", kKey, "75"},
        // The value is cut at 91 bytes, inner blanks kept, trailing ones not.
        LineCase{"value of 90", "v=" + std::string(90, 'a') + "\n", "v", std::string(90, 'a')},
        LineCase{"value of 91", "v=" + std::string(91, 'a') + "\n", "v", std::string(91, 'a')},
        LineCase{"value of 92", "v=" + std::string(92, 'a') + "\n", "v", std::string(91, 'a')},
        LineCase{"value of 5000", "v=" + std::string(5000, 'a') + "\n", "v", std::string(91, 'a')},
        LineCase{"blanks across the cut, value goes on", "v=abc" + k2000 + "d\n", "v",
                 "abc" + std::string(88, ' ')},
        LineCase{"blanks across the cut, then the end", "v=abc" + k2000 + "\n", "v", "abc"},
        LineCase{"blank at the cut, then the end", "v=" + std::string(90, 'a') + " \n", "v",
                 std::string(90, 'a')},
        LineCase{"blank at the cut, value goes on", "v=" + std::string(90, 'a') + " b\n", "v",
                 std::string(90, 'a') + " "},
        // Keys at and past the longest that the file's table holds.
        LineCase{"key of 127", kKey127 + "=1\n" + kKey128 + "=2\n", kKey127, "1"},
        LineCase{"key of 128", kKey127 + "=1\n" + kKey128 + "=2\n", kKey128, "2"},
        LineCase{"key of 2000", std::string(2000, 'k') + "=3\n", std::string(2000, 'k'), "3"},
        LineCase{"key of 127 redefined", kKey127 + "=1\n" + kKey127 + "=4\n", kKey127, "4"},
        LineCase{"NUL inside a line", std::string("a\0b=1\nab=2\n", 11), "ab", "2"}));

// Definitions that straddle the reader's 4096-byte chunks at every offset.
TEST(PropertiesFileOnDisk, DefinitionsAcrossChunkEdges) {
  const std::string line = kKey + " = 75 ";
  for (size_t pad = 4096 - line.size() - 2; pad <= 4098; ++pad) {
    SCOPED_TRACE(pad);
    TempFile f(std::string(pad - 1, '#') + "\n" + line + "\nafter=1");
    EXPECT_EQ(FindOnDisk(f.path(), kKey.c_str()), "75");
    EXPECT_EQ(FindOnDisk(f.path(), "after"), "1");
  }
}

size_t OpenDescriptors() {
  DIR *d = opendir("/proc/self/fd");
  size_t n = 0;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

// Anything but a regular file is unreadable at once: nothing waits for a
// writer or reads without end, and no descriptor is left open.
TEST(PropertiesFileOnDisk, OnlyRegularFilesAreRead) {
  char dir[] = "/tmp/zvprops_dir_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const size_t before = OpenDescriptors();
  for (const char *path : {fifo.c_str(), "/dev/zero", "/dev/null", static_cast<const char *>(dir),
                           "/nonexistent/props", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FindOnDisk(path, "x"), "<unset>");
  }
  TempFile f("x=1\n");
  EXPECT_EQ(FindOnDisk(f.path(), "x"), "1");
  EXPECT_EQ(FindOnDisk(f.path(), "y"), "<unset>");
  EXPECT_EQ(OpenDescriptors(), before);
  unlink(fifo.c_str());
  rmdir(dir);
}

// A large file: 2000-blank lines, long comments and values, many keys, the
// library's three at the end. Its keys are read in one pass; the file is read
// again only once it changes.
TEST(PropertiesFileOnDisk, LargeFileIsReadInOnePass) {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += k2000 + "\n# " + std::string(10000, 'c') + "\n";
    text += "key." + std::to_string(i) + "=" + std::string(200, 'v') + "\n";
  }
  text += "persist.vendor.ims.vt.enableadb=1\npersist.vendor.ims.quality_threshold=75\n";
  text += "persist.vendor.ims.quality_prop_factor=0.25\n";
  text += kKey127 + "=127\n" + kKey128 + "=128\n";
  ASSERT_GT(text.size(), 4000000u);
  TempFile f(text);
  f.WaitUntilSettled();

  const unsigned long passes = PropertyFilePasses();
  EXPECT_EQ(FindOnDisk(f.path(), "persist.vendor.ims.vt.enableadb"), "1");
  EXPECT_EQ(FindOnDisk(f.path(), "persist.vendor.ims.quality_threshold"), "75");
  EXPECT_EQ(FindOnDisk(f.path(), "persist.vendor.ims.quality_prop_factor"), "0.25");
  EXPECT_EQ(FindOnDisk(f.path(), "absent"), "<unset>");
  EXPECT_EQ(FindOnDisk(f.path(), kKey127.c_str()), "127");
  EXPECT_EQ(PropertyFilePasses(), passes + 1);
  // Past the table's keys: a pass of its own, and only for that key.
  EXPECT_EQ(FindOnDisk(f.path(), kKey128.c_str()), "128");
  EXPECT_EQ(PropertyFilePasses(), passes + 2);

  // Changed in place to the same size: read again, whatever the clock.
  std::string changed = text;
  changed.replace(changed.find("=0.25") + 1, 4, "0.50");
  f.Rewrite(changed);
  EXPECT_EQ(FindOnDisk(f.path(), "persist.vendor.ims.quality_prop_factor"), "0.50");
  f.Rewrite(text);
  EXPECT_EQ(FindOnDisk(f.path(), "persist.vendor.ims.quality_prop_factor"), "0.25");
}

// A file's table is reused only once no change can keep its times: a
// timestamp step after them, the step judged from their nanoseconds.
TEST(PropertiesFileOnDisk, TimesSettleOneTimestampStepLater) {
  struct Case {
    const char *what;
    long mtimeNs, ctimeNs;  // at 100 s
    int64_t startNs;        // after 100 s
    bool settled;
  };
  const Case cases[] = {
      {"1 ns step, 1 ns later", 123456789, 123456789, 123456790, true},
      {"1 ns step, same time", 123456789, 123456789, 123456789, false},
      {"ctime later than mtime", 123456789, 223456789, 223456789, false},
      {"ctime later, then settled", 123456789, 223456789, 223456790, true},
      {"10 ms step, 9.999999 ms later", 120000000, 120000000, 129999999, false},
      {"10 ms step, 10 ms later", 120000000, 120000000, 130000000, true},
      {"1 ms step of the two, 0.999999 ms later", 120000000, 123000000, 123999999, false},
      {"1 ms step of the two, 1 ms later", 120000000, 123000000, 124000000, true},
      {"whole seconds: 2 s step, 1.999999999 s later", 0, 0, 1999999999, false},
      {"whole seconds: 2 s later", 0, 0, 2000000000, true},
      {"start before the times", 500000000, 500000000, 100000000, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const struct timespec m = {100, c.mtimeNs}, ch = {100, c.ctimeNs};
    const struct timespec start = {static_cast<time_t>(100 + c.startNs / 1000000000),
                                   static_cast<long>(c.startNs % 1000000000)};
    EXPECT_EQ(zv_host::TimesSettled(m, ch, start), c.settled);
  }
}

// A file just written is read again at each lookup: a change within the same
// timestamp step would keep its identity.
TEST(PropertiesFileOnDisk, FreshFileIsReadAtEachLookup) {
  TempFile f("a=1\n");
  EXPECT_EQ(FindOnDisk(f.path(), "a"), "1");
  f.Rewrite("a=2\n");
  EXPECT_EQ(FindOnDisk(f.path(), "a"), "2");
  f.Rewrite("a=3\n");
  EXPECT_EQ(FindOnDisk(f.path(), "a"), "3");
}

// More keys than the table holds: every one is still found, the last
// definition winning.
TEST(PropertiesFileOnDisk, KeysBeyondTheTableAreFound) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  text += "k0=again\nk2999=last\n";
  TempFile f(text);
  f.WaitUntilSettled();
  EXPECT_EQ(FindOnDisk(f.path(), "k0"), "again");
  EXPECT_EQ(FindOnDisk(f.path(), "k1"), "v1");
  EXPECT_EQ(FindOnDisk(f.path(), "k1500"), "v1500");
  EXPECT_EQ(FindOnDisk(f.path(), "k2998"), "v2998");
  EXPECT_EQ(FindOnDisk(f.path(), "k2999"), "last");
  EXPECT_EQ(FindOnDisk(f.path(), "k3000"), "<unset>");
}

}  // namespace
