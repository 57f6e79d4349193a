// A control-log stream whose writes fail now and then: each failed record is
// lost on its own, every other record arrives whole and in order, and the
// library keeps writing to the same stream.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

#include <vector>

#include "zvutils.h"

namespace {

// A device that refuses every write while `failing` is set (a full disk for
// a moment). It refuses whole records: the C library retries a refused
// unbuffered write byte by byte, and those retries fail too.
struct FlakySink {
  bool failing = false;
  int refused = 0;
  std::vector<char> bytes;
};

ssize_t FlakyWrite(void *cookie, const char *data, size_t size) {
  auto *sink = static_cast<FlakySink *>(cookie);
  if (sink->failing) {
    ++sink->refused;
    return -1;
  }
  sink->bytes.insert(sink->bytes.end(), data, data + size);
  return static_cast<ssize_t>(size);
}

TEST(ControlLogFaults, FailedWritesLoseOnlyTheirOwnRecord) {
  FlakySink sink;
  cookie_io_functions_t io{};
  io.write = FlakyWrite;
  FILE *stream = fopencookie(&sink, "w", io);
  ASSERT_NE(stream, nullptr);
  setvbuf(stream, nullptr, _IONBF, 0);  // each record reaches the sink on its own
  fpControlLogs = stream;
  constexpr int kRecords = 30;
  for (int i = 0; i < kRecords; ++i) {
    sink.failing = i % 3 == 2;
    zvControlLogging(i, -i, 0x11111111 * (i % 8), i, 0x7eadbeef);
  }
  sink.failing = false;
  fpControlLogs = nullptr;
  fclose(stream);

  // The third, sixth, ... record failed; all others are there, whole.
  EXPECT_GE(sink.refused, kRecords / 3);
  std::vector<int> kept;
  for (int i = 0; i < kRecords; ++i) {
    if (i % 3 != 2) kept.push_back(i);
  }
  ASSERT_EQ(sink.bytes.size(), 32 * kept.size());
  for (size_t r = 0; r < kept.size(); ++r) {
    int32_t f[8];
    memcpy(f, sink.bytes.data() + 32 * r, sizeof f);
    const int i = kept[r];
    EXPECT_EQ(f[3], i);
    EXPECT_EQ(f[4], -i);
    EXPECT_EQ(f[5], 0x11111111 * (i % 8));
    EXPECT_EQ(f[6], i);
    EXPECT_EQ(f[7], 0x7eadbeef);
  }
}

}  // namespace
