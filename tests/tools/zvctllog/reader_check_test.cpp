// RecordReader::Check, the look at a followed file at each wake-up: a file
// that grew is read on; one cut, or cut and written again, is not, whatever
// its new size.
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "zvctllog/control_log_reader.h"

namespace {

using zvctllog::FileCheck;
using zvctllog::ReadResult;
using zvctllog::RecordReader;

// Three records whose bytes differ from their first on; the file's content
// in a case is spelled as letters, one per record ("ab"), a lower-case
// letter followed by digits standing for that record's first bytes ("c7").
std::string Bytes(const std::string &spelling) {
  std::string out;
  for (size_t i = 0; i < spelling.size();) {
    std::string record(zvctllog::kRecordBytes, static_cast<char>(spelling[i]));
    for (size_t j = 0; j < record.size(); ++j) record[j] = static_cast<char>(record[j] + j);
    size_t end = i + 1;
    while (end < spelling.size() && isdigit(static_cast<unsigned char>(spelling[end]))) ++end;
    const size_t size =
        end > i + 1 ? std::stoul(spelling.substr(i + 1, end - i - 1)) : record.size();
    out += record.substr(0, size);
    i = end;
  }
  return out;
}

struct CheckCase {
  const char *name;
  const char *before;  // read to its end
  const char *after;   // then written from the start (O_TRUNC), or
  long cutTo;          // when -1, cut to this size
  FileCheck want;
};

class ReaderCheckTest : public testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    char path[] = "/tmp/zvctllog_check_XXXXXX";
    fd_ = mkstemp(path);
    ASSERT_GE(fd_, 0);
    path_ = path;
  }
  void TearDown() override {
    close(fd_);
    unlink(path_.c_str());
  }
  void Write(const std::string &bytes) {
    const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  int fd_ = -1;
  std::string path_;
};

TEST_P(ReaderCheckTest, SeesWhetherTheBytesReadAreStillThere) {
  const CheckCase &c = GetParam();
  Write(Bytes(c.before));
  RecordReader reader(fd_, nullptr);
  zvctllog::Record record;
  while (reader.Next(&record) == ReadResult::kRecord) {
  }
  ASSERT_EQ(reader.readOffset(), Bytes(c.before).size());
  if (c.cutTo >= 0) {
    ASSERT_EQ(ftruncate(fd_, c.cutTo), 0);
  } else {
    Write(Bytes(c.after));
  }
  EXPECT_EQ(reader.Check(), c.want);
}

constexpr FileCheck kSame = FileCheck::kSame;
constexpr FileCheck kChanged = FileCheck::kChanged;

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderCheckTest,
    testing::Values(CheckCase{"unchanged", "abc", "abc", -1, kSame},
                    CheckCase{"grown", "ab", "abc", -1, kSame},
                    CheckCase{"partial_completed", "abc7", "abc", -1, kSame},
                    CheckCase{"partial_only_completed", "a7", "ab", -1, kSame},
                    CheckCase{"cut_to_a_record", "ab", "", 32, kChanged},
                    CheckCase{"cut_to_nothing", "a", "", 0, kChanged},
                    // Shorter than what was read, not than the whole records read.
                    CheckCase{"cut_inside_partial", "abc7", "", 66, kChanged},
                    CheckCase{"last_record_rewritten", "ab", "ac", -1, kChanged},
                    CheckCase{"last_record_rewritten_longer", "ab", "acab", -1, kChanged},
                    CheckCase{"first_record_rewritten", "abc", "cbc", -1, kChanged},
                    CheckCase{"first_record_rewritten_longer", "abc", "cbcc", -1, kChanged},
                    CheckCase{"partial_rewritten", "abc7", "abb", -1, kChanged},
                    CheckCase{"partial_only_rewritten", "a7", "bb", -1, kChanged}),
    [](const testing::TestParamInfo<CheckCase> &info) { return info.param.name; });

// A file that cannot be looked at is an error, with its errno.
TEST(ReaderCheck, FailsWithTheErrnoOfAClosedFile) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  RecordReader reader(fds[0], nullptr);
  errno = 0;
  EXPECT_EQ(reader.Check(), FileCheck::kError);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
