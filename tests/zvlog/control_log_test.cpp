/*
 * Checks the binary control log that zvControlLogging writes to the stream in the global
 * fpControlLogs. A record is 32 bytes, eight little-endian 32-bit words: time stamp, process id,
 * thread id and the five arguments. The fixture supplies a temporary file, but each test sets the
 * global itself, and Contents reads the bytes back through the same stream.
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "tests/fakes/library_fixture.h"

namespace {

class ControlLogTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    stream_ = tmpfile();
    ASSERT_NE(stream_, nullptr);
  }
  // The global is cleared before the file is closed, so the library never holds a closed stream.
  void TearDown() override {
    fpControlLogs = nullptr;
    fclose(stream_);
    LibraryTest::TearDown();
  }

  // Takes the size from the write position, which stands at the end after the records. The closing
  // seek is needed because C requires a repositioning between reading and writing one stream, and
  // it lets later records append.
  std::vector<uint8_t> Contents() {
    fflush(stream_);
    std::vector<uint8_t> bytes(static_cast<size_t>(ftell(stream_)));
    rewind(stream_);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), stream_), bytes.size());
    fseek(stream_, 0, SEEK_END);
    return bytes;
  }

  static std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }

  FILE *stream_ = nullptr;
};

TEST_F(ControlLogTest, NullStreamWritesNothing) {
  zvControlLogging(1, 2, 3, 4, 5);  // fpControlLogs is null: no crash, no write
  EXPECT_TRUE(Contents().empty());
}

TEST_F(ControlLogTest, EachCallAppendsOneLittleEndianRecord) {
  fpControlLogs = stream_;
  const uint32_t before = static_cast<uint32_t>(getCurrentSystemTime(nullptr));
  zvControlLogging(1, 2, 3, 4, 5);
  const uint32_t after = static_cast<uint32_t>(getCurrentSystemTime(nullptr));
  zvControlLogging(-1, INT32_MIN, 0, INT32_MAX, 0x01020304);

  const auto bytes = Contents();
  ASSERT_EQ(bytes.size(), 64u);
  const uint32_t stamp = bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                         static_cast<uint32_t>(bytes[3]) << 24;  // little-endian
  EXPECT_LE(before, stamp);
  EXPECT_LE(stamp, after);

  std::vector<uint8_t> first;
  for (uint32_t v :
       {static_cast<uint32_t>(getpid()), static_cast<uint32_t>(gettid()), 1u, 2u, 3u, 4u, 5u}) {
    const auto le = Le32(v);
    first.insert(first.end(), le.begin(), le.end());
  }
  // Bytes 4 to 31 are the seven words after the time stamp.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 32), first);

  // The second record starts at byte 32 and its arguments 12 bytes later, at 44. INT32_MIN,
  // 0x80000000, appears as 00 00 00 80.
  const std::vector<uint8_t> second = {0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00,
                                       0x00, 0x00, 0xff, 0xff, 0xff, 0x7f, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), second);
}

TEST_F(ControlLogTest, FailingStreamIsIgnoredAndLaterRecordsStillGoOut) {
  // This Linux device opens normally but refuses written data with ENOSPC.
  FILE *full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);  // every record fails at once
  fpControlLogs = full;
  zvControlLogging(1, 2, 3, 4, 5);
  EXPECT_TRUE(ferror(full));
  fpControlLogs = stream_;
  fclose(full);
  zvControlLogging(6, 7, 8, 9, 10);
  EXPECT_EQ(Contents().size(), 32u);
}

}  // namespace
