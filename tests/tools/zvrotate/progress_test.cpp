// zvrotate's progress line: on a terminal only, its share and estimate, its
// redraws on a clock of the test's own, and the time it counts.
#include "zvrotate/run/progress.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

TEST(ZvrotateProgress, ShowsProgressOnlyOnATerminalWithTheRightShare) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // Three frames larger than a pipe's buffer (zvrotate asks for a
  // megabyte), into a FIFO whose reader starts a second late: the first
  // frame is done after a second, the rest at once. `script` gives the
  // tool a terminal for stderr and copies what appears there to its own
  // stdout; it starts a shell of its own, so the tool is named by its
  // command.
  dir.Write("big.yuv", std::vector<uint8_t>(3 * 1572864, 0x80));  // 1024x1024 i420
  RunResult r = dir.Run(
      "mkfifo slow && { { exec 3< slow; sleep 1; cat <&3 > out.nv21; } & } && script -qec \"" +
      std::string(ZVROTATE_COMMAND) + " -s 1024x1024 -l i420 -a 90 big.yuv slow\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 3u * 1572864);
  int lines = 0;
  for (size_t at = r.out.find("zvrotate: frame "); at != std::string::npos;
       at = r.out.find("zvrotate: frame ", at + 1), ++lines) {
    int done = 0, total = 0, percent = 0;
    ASSERT_EQ(
        sscanf(r.out.c_str() + at, "zvrotate: frame %d of %d (%d%%)", &done, &total, &percent), 3)
        << r.out.substr(at);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(percent, done * 100 / total) << r.out.substr(at, 30);
  }
  EXPECT_GE(lines, 2) << r.out;
  EXPECT_NE(r.out.find("zvrotate: frame 1 of 3 (33%)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("zvrotate: frame 3 of 3 (100%)\r\n"), std::string::npos) << r.out;

  // A quick run shows nothing on a terminal, and a slow one off a terminal
  // only its summary.
  r = dir.Run("script -qec \"" + std::string(ZVROTATE_COMMAND) +
              " -s 4x2 -l i420 -a 90 frame.yuv out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The clock starts with the run, not at its first frame: a run that
  // waits a second for its input to be opened shows its line at the end.
  r = dir.Run("mkfifo late && { { sleep 1; cat frame.yuv > late; } & } && script -qec \"" +
              std::string(ZVROTATE_COMMAND) +
              " -s 4x2 -l i420 -a 90 late out.nv21\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\rzvrotate: frame 1\r\n"), std::string::npos) << r.out;
  // Nor does one that takes less than half a second, though longer than the
  // interval between updates.
  r = dir.Run("script -qec \"{ cat frame.yuv; sleep 0.3; cat frame.yuv; } | " +
              std::string(ZVROTATE_COMMAND) + " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = dir.Run(
      "{ cat frame.yuv; sleep 1; cat frame.yuv; } | zvrotate -s 4x2 -l i420 -a 90 - out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectSummary(r, 2);
}

TEST(ZvrotateProgress, StaysWithinItsEstimateAndAnErrorStartsAFreshLine) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // A Y4M file of one 1024x1024 frame (more than a pipe holds) grows by
  // two while the tool waits for its output's reader: the estimate it
  // measured is one frame short.
  std::vector<uint8_t> y4m = Bytes("YUV4MPEG2 W1024 H1024 F25:1\nFRAME\n");
  y4m.resize(y4m.size() + 1572864, 0x80);
  dir.Write("in.y4m", y4m);
  std::vector<uint8_t> more = Bytes("FRAME\n");
  more.resize(6 + 1572864, 0x80);
  more.insert(more.end(), more.begin(), more.end());
  dir.Write("more", more);
  RunResult r = dir.Run(
      "mkfifo slow && { { exec 3< slow; cat more >> in.y4m; sleep 1; cat <&3 > out.nv21; } & } && "
      "script -qec \"" +
      std::string(ZVROTATE_COMMAND) + " -a 90 in.y4m slow\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 3u * 1572864);
  EXPECT_NE(r.out.find("zvrotate: frame 1 of 1 (100%)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\rzvrotate: frame 3\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" of 1 (2"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" of 1 (3"), std::string::npos) << r.out;

  // A progress line is ended before the error that follows it.
  r = dir.Run("script -qec \"{ cat frame.yuv; sleep 0.7; cat frame.yuv; sleep 0.3; printf x; } | " +
              std::string(ZVROTATE_COMMAND) + " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("\rzvrotate: frame 2\r\nzvrotate: stdin: 25 bytes are not a whole number"),
            std::string::npos)
      << r.out;
}

// The progress line on a clock of the test's own: the run's clock starts
// when the line is made, in steps of 1/64 s (exact in binary, and 0.2 s is
// not a whole number of them).
double gNow = 0;
double TestClock() { return gNow; }

// What the line printed, on a terminal or off one, as `run` moves the clock.
template <typename Run>
std::string ProgressText(bool terminal, int64_t total, Run run) {
  char *text = nullptr;
  size_t length = 0;
  FILE *out = open_memstream(&text, &length);
  gNow = 100;
  {
    zvrotate::Progress progress(terminal, TestClock, out);
    progress.SetTotal(total);
    run(progress);
  }
  fclose(out);
  std::string s(text, length);
  free(text);
  return s;
}

TEST(ZvrotateProgress, RedrawsAFewTimesASecondFromHalfASecondOn) {
  // 128 frames in 2 s: shown first at frame 32, then every 13th frame.
  const std::string text = ProgressText(true, 128, [](zvrotate::Progress &p) {
    for (int i = 1; i <= 128; ++i) {
      gNow = 100 + i / 64.0;
      p.Update(i);
    }
  });
  std::string want;
  for (int frame = 32; frame <= 128; frame += 13) {
    want += "\rzvrotate: frame " + std::to_string(frame) + " of 128 (" +
            std::to_string(frame * 100 / 128) + "%)";
  }
  EXPECT_EQ(text, want);
}

TEST(ZvrotateProgress, CountsFromTheStartOfTheRunToTheEndOfItsCommit) {
  const struct {
    const char *what;
    bool terminal;
    int64_t total;
    double updateAt, finishAt;  // seconds into the run
    const char *want;
  } kCases[] = {
      // The frames came quickly, the commit took the rest.
      {"a long commit", true, 2, 0.125, 0.625, "\rzvrotate: frame 2 of 2 (100%)\n"},
      {"a quick run", true, 2, 0.125, 0.375, ""},
      {"an unknown total", true, 0, 0.125, 0.75, "\rzvrotate: frame 2\n"},
      {"shown, then a few more frames", true, 1, 0.5, 0.625,
       "\rzvrotate: frame 1 of 1 (100%)\rzvrotate: frame 2\n"},
      {"off a terminal", false, 2, 0.75, 1.5, "zvrotate: 2 frames written in 1.500 s\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string text = ProgressText(c.terminal, c.total, [&c](zvrotate::Progress &p) {
      gNow = 100 + c.updateAt;
      p.Update(1);
      gNow = 100 + c.finishAt;
      p.Finish(2);
    });
    EXPECT_EQ(text, c.want);
  }
}

}  // namespace
