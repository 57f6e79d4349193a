// The table of a file's definitions: it tells keys that share a probe chain
// apart, holds every line the file held when it was measured and no byte
// past it, and answers again only for the very file it was made from.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "host/properties_file.h"
#include "tests/platform/property_file_fixture.h"

// The program is linked with --wrap=fstat: a test can have a file grow just
// after the adapter has measured it, or have the adapter see times of its
// choice.
namespace {
std::string g_growPath;  // empty: fstat alone
std::string g_growBy;
const struct stat *g_timesOf = nullptr;  // nullptr: the file's own times
}  // namespace

extern "C" int __real_fstat(int fd, struct stat *st);
extern "C" int __wrap_fstat(int fd, struct stat *st) {
  const int result = __real_fstat(fd, st);
  if (g_timesOf != nullptr) {
    st->st_mtim = g_timesOf->st_mtim;
    st->st_ctim = g_timesOf->st_ctim;
  }
  if (!g_growPath.empty()) {
    FILE *f = fopen(g_growPath.c_str(), "a");
    if (f != nullptr) {
      fputs(g_growBy.c_str(), f);
      fclose(f);
    }
    g_growPath.clear();
  }
  return result;
}

// ... and with --wrap=clock_gettime: a test can hold the coarse clock, which
// the adapter reads as a lookup's start, at the tick a file was written in.
namespace {
bool g_holdCoarse = false;
struct timespec g_coarse;
}  // namespace

extern "C" int __real_clock_gettime(clockid_t clock, struct timespec *t);
extern "C" int __wrap_clock_gettime(clockid_t clock, struct timespec *t) {
  if (clock == CLOCK_REALTIME_COARSE && g_holdCoarse) {
    *t = g_coarse;
    return 0;
  }
  return __real_clock_gettime(clock, t);
}

namespace {

using property_test::FindOnDisk;
using property_test::TempFile;
using zv_host::FileStamp;
using zv_host::PropertyFilePasses;
using zv_host::PropertyTableHome;
using zv_host::TableStillAnswers;

std::string ThroughTable(const std::string &file, const std::string &key) {
  char value[PROP_VALUE_MAX];
  memset(value, 'Z', sizeof value);
  return zv_host::FindPropertyThroughTable(file.data(), file.size(), key.c_str(), value)
             ? std::string(value)
             : std::string("<unset>");
}

// `key` followed by the first suffix that starts its probe chain in the same
// slot as `key`.
std::string SameChainLonger(const std::string &key) {
  for (int i = 0; i < 1000000; ++i) {
    const std::string longer = key + "." + std::to_string(i);
    if (PropertyTableHome(longer.c_str()) == PropertyTableHome(key.c_str())) return longer;
  }
  ADD_FAILURE() << "no key shares the probe chain of " << key;
  return key + "._";
}

TEST(PropertiesTable, KeysSharingAProbeChainAreToldApart) {
  const std::string key = "persist.vendor.ims.quality_threshold";
  const std::string longer = SameChainLonger(key);
  const struct {
    const char *what;
    std::string file, key, want;
  } cases[] = {
      {"ours is a prefix of the stored key", longer + "=1\n", key, "<unset>"},
      {"the stored key is a prefix of ours", key + "=1\n", longer, "<unset>"},
      {"both stored, the shorter asked", longer + "=1\n" + key + "=2\n", key, "2"},
      {"both stored, the longer asked", key + "=2\n" + longer + "=1\n", longer, "1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ThroughTable(c.file, c.key), c.want);
  }
}

// The bytes the file held when it was measured, not one more: growth after
// the measurement waits for the next lookup.
TEST(PropertiesTable, FileGrowingAfterItsMeasurementIsReadToTheMeasuredSize) {
  for (const char *held : {"", "a=1\n", "a=1"}) {
    SCOPED_TRACE(std::string("held \"") + held + "\"");
    TempFile f(held);
    g_growPath = f.path();
    g_growBy = "\nb=2\n";
    EXPECT_EQ(FindOnDisk(f.path(), "b"), "<unset>");
    ASSERT_TRUE(g_growPath.empty()) << "the lookup measured no file";
    EXPECT_EQ(FindOnDisk(f.path(), "b"), "2");
  }
}

// A settled file's later keys come from its table, the last line's too when
// no newline ends it.
TEST(PropertiesTable, LastLineWithoutNewlineIsInTheTable) {
  TempFile f("a=1\n# c\ntail = 2 ");
  f.WaitUntilSettled();
  const unsigned long passes = PropertyFilePasses();
  EXPECT_EQ(FindOnDisk(f.path(), "a"), "1");
  EXPECT_EQ(FindOnDisk(f.path(), "tail"), "2");
  EXPECT_EQ(FindOnDisk(f.path(), "c"), "<unset>");
  EXPECT_EQ(PropertyFilePasses(), passes + 1);  // the last two from the table
}

// Whether a table still answers, by what changed since it was made.
TEST(PropertiesTable, ReusedOnlyForTheSameSettledFile) {
  const FileStamp read = {1, 2, 100, {100, 123456789}, {100, 223456789}};
  const struct timespec settled = {101, 0};
  const struct {
    const char *what;
    struct timespec readStart;
    FileStamp now;
    bool answers;
  } cases[] = {
      {"unchanged, settled", settled, read, true},
      {"unchanged, ctime not settled when read", {100, 223456789}, read, false},
      {"unchanged, only mtime settled when read", {100, 223456788}, read, false},
      {"another device", settled, {9, 2, 100, read.mtime, read.ctime}, false},
      {"another inode, same size and times", settled, {1, 9, 100, read.mtime, read.ctime}, false},
      {"another size", settled, {1, 2, 101, read.mtime, read.ctime}, false},
      {"mtime-only change", settled, {1, 2, 100, {100, 123456790}, read.ctime}, false},
      {"mtime a second on", settled, {1, 2, 100, {101, 123456789}, read.ctime}, false},
      {"mtime put back, ctime differs", settled, {1, 2, 100, read.mtime, {102, 0}}, false},
      {"ctime a nanosecond on", settled, {1, 2, 100, read.mtime, {100, 223456790}}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TableStillAnswers(read, c.readStart, c.now), c.answers);
  }
}

struct timespec MtimeOf(const char *path) {
  struct stat st;
  EXPECT_EQ(stat(path, &st), 0);
  return st.st_mtim;
}

void SetMtime(const char *path, const struct timespec &mtime) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

// Rewritten to the same size with its mtime put back: only the ctime tells.
TEST(PropertiesTableOnDisk, MtimePutBackAfterAChangeIsSeen) {
  TempFile f("a=1\n");
  f.WaitUntilSettled();
  const struct timespec mtime = MtimeOf(f.path());
  EXPECT_EQ(FindOnDisk(f.path(), "a"), "1");
  f.Rewrite("a=2\n");
  SetMtime(f.path(), mtime);
  const struct timespec now = MtimeOf(f.path());
  ASSERT_TRUE(now.tv_sec == mtime.tv_sec && now.tv_nsec == mtime.tv_nsec);
  EXPECT_EQ(FindOnDisk(f.path(), "a"), "2");
}

// Another file put at the path through a link: same size, same mtime, same
// ctime to the nanosecond, another inode.
TEST(PropertiesTableOnDisk, AnotherInodeWithTheSameSizeAndTimesIsRead) {
  char dir[] = "/tmp/zvprops_swap_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string a = std::string(dir) + "/a", b = std::string(dir) + "/b";
  const std::string link = std::string(dir) + "/props", next = std::string(dir) + "/next";
  const struct timespec mtime = {1000000000, 123456789};
  bool twins = false;
  for (int i = 0; i < 1000 && !twins; ++i) {
    // Written and stamped back to back, and not looked at in between, so
    // that both ctimes are likely one reading of the coarse clock.
    for (const auto &[path, text] : {std::pair{a, "a=1\n"}, std::pair{b, "a=2\n"}}) {
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      TempFile::Write(fd, text);
      close(fd);
    }
    SetMtime(a.c_str(), mtime);
    SetMtime(b.c_str(), mtime);
    struct stat sa, sb;
    ASSERT_EQ(stat(a.c_str(), &sa), 0);
    ASSERT_EQ(stat(b.c_str(), &sb), 0);
    twins = sa.st_ino != sb.st_ino && sa.st_size == sb.st_size &&
            sa.st_ctim.tv_sec == sb.st_ctim.tv_sec && sa.st_ctim.tv_nsec == sb.st_ctim.tv_nsec;
  }
  ASSERT_TRUE(twins) << "no two files with the same ctime";
  ASSERT_EQ(symlink("a", link.c_str()), 0);
  property_test::WaitUntilSettled(b.c_str());
  EXPECT_EQ(FindOnDisk(link.c_str(), "a"), "1");
  ASSERT_EQ(symlink("b", next.c_str()), 0);
  ASSERT_EQ(rename(next.c_str(), link.c_str()), 0);  // neither file is touched
  EXPECT_EQ(FindOnDisk(link.c_str(), "a"), "2");
  for (const std::string &p : {link, a, b}) unlink(p.c_str());
  rmdir(dir);
}

struct stat StatOf(const char *path) {
  struct stat st;
  EXPECT_EQ(stat(path, &st), 0);
  return st;
}

// The later of the two times of `written` plus `ns`: the tick it was
// written in, or one that far after it.
struct timespec AfterStamps(const struct stat &written, int64_t ns) {
  const struct timespec &m = written.st_mtim, &c = written.st_ctim;
  const struct timespec &late =
      c.tv_sec > m.tv_sec || (c.tv_sec == m.tv_sec && c.tv_nsec > m.tv_nsec) ? c : m;
  const int64_t at = int64_t{late.tv_sec} * 1000000000 + late.tv_nsec + ns;
  return {static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
}

// While it lives, the coarse clock reads `ns` after the times of `written`,
// and the adapter sees those times on every file it measures, as a
// filesystem that stamps with the coarse clock leaves them for every write
// within one tick. (This host's kernel stamps a write finer once the times
// were read, so a real rewrite would not keep them.)
class HeldTick {
 public:
  HeldTick(const struct stat &written, int64_t ns) : written_(written) {
    g_coarse = AfterStamps(written_, ns);
    g_holdCoarse = true;
    g_timesOf = &written_;
  }
  ~HeldTick() {
    g_holdCoarse = false;
    g_timesOf = nullptr;
  }
  HeldTick(const HeldTick &) = delete;
  HeldTick &operator=(const HeldTick &) = delete;

 private:
  const struct stat written_;
};

// A file written in the current tick can still change without its times
// changing: it is not settled, and a same-size rewrite within the tick is
// read, not answered from the old table. A tick later, the table answers for
// times that did not change.
TEST(PropertiesTableOnDisk, FileWrittenInTheCurrentTickIsReadAgain) {
  const struct {
    const char *what;
    int64_t clockAfterStampsNs;
    const char *afterRewrite;
    unsigned long passes;  // of the two lookups
  } cases[] = {
      {"clock in the write's tick", 0, "2", 2},
      {"clock two seconds on", 2000000000, "1", 1},  // beyond any step
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempFile f("a=1\n");
    const HeldTick tick(StatOf(f.path()), c.clockAfterStampsNs);
    const unsigned long passes = PropertyFilePasses();
    EXPECT_EQ(FindOnDisk(f.path(), "a"), "1");
    f.Rewrite("a=2\n");
    EXPECT_EQ(FindOnDisk(f.path(), "a"), c.afterRewrite);
    EXPECT_EQ(PropertyFilePasses(), passes + c.passes);
  }
}

}  // namespace
