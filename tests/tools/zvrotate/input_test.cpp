// zvrotate's input: a file that another program cuts short while it is
// read, and what the reader knows of a file's frames.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/input/frame_input.h"

namespace {

using namespace zvtest;

// Frames larger than any pipe's buffer, so that the tool waits between them.
constexpr int kSide = 1024;
constexpr size_t kFrameBytes = kSide * kSide * 3 / 2;

TEST(ZvrotateInput, AFileCutShortWhileItIsReadEndsTheRunAsAShortInputDoes) {
  // The tool waits on a FIFO (its output, or a preview too large for a
  // pipe) once it has measured the input and taken the first frame; then
  // the input is cut inside its second frame, and only then is the FIFO
  // read. A regular output is left as it was, a FIFO keeps the whole first
  // frame, and nothing crashes on the bytes that went away.
  const std::vector<Picture> frames = {RandomPicture(kSide, kSide, 91),
                                       RandomPicture(kSide, kSide, 92),
                                       RandomPicture(kSide, kSide, 93)};
  const std::vector<uint8_t> raw = Pack(frames, Named("i420", kSide, kSide));
  const std::vector<uint8_t> y4m = Y4m(frames, " F25:1");
  // Inside the second frame's samples: its "FRAME\n" and half of them stay.
  const size_t y4mCut = y4m.size() - 2 * (6 + kFrameBytes) + 6 + kFrameBytes / 2;
  const std::vector<uint8_t> first = ExpectedNv21({frames[0]}, 90);
  const std::string size = SizeArg(kSide, kSide) + " -l i420";
  const struct {
    const char *what;
    const char *input;
    size_t cut;
    std::string args;
    const char *fifo;  // what the FIFO is
    std::string message;
  } kCases[] = {
      {"raw, a regular output", "in.yuv", kFrameBytes * 3 / 2,
       size + " -a 90 --preview fifo.png in.yuv out.nv21", "the preview",
       "zvrotate: in.yuv ended early, in frame 2; nothing written\n"},
      {"raw, a FIFO output", "in.yuv", kFrameBytes * 3 / 2, size + " -a 90 in.yuv fifo.png",
       "the output",
       "zvrotate: in.yuv ended early, in frame 2; 1 frame written to fifo.png before it\n"},
      {"Y4M, a regular output", "in.y4m", y4mCut, "-a 90 --preview fifo.png in.y4m out.nv21",
       "the preview",
       "zvrotate: in.y4m: frame 2 is cut short (" + std::to_string(kFrameBytes / 2) + " of " +
           std::to_string(kFrameBytes) + " bytes); nothing written\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.yuv", raw);
    dir.Write("in.y4m", y4m);
    dir.Write("out.nv21", Bytes("old output"));
    ASSERT_EQ(dir.Run("mkfifo fifo.png").status, 0);
    const RunResult r =
        dir.Run("{ exec 3< fifo.png; truncate -s " + std::to_string(c.cut) + " " + c.input +
                "; cat <&3 > got; } & zvrotate " + c.args + "; echo status $?; wait");
    EXPECT_EQ(r.out, "status 2\n");
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.Read("out.nv21"), Bytes("old output"));
    if (std::string(c.fifo) == "the output") {
      EXPECT_TRUE(dir.Read("got") == first);
    }
    EXPECT_EQ(dir.Names(),
              (std::set<std::string>{"in.yuv", "in.y4m", "out.nv21", "fifo.png", "got"}));
  }
}

// ---- The input and its memory, in the test's own process -------------------

TEST(ZvrotateInput, AFileCutWhileItIsReadNamesTheFrameCountingTheSkippedOnes) {
  for (int64_t skip : {0, 1, 2}) {
    SCOPED_TRACE("--skip " + std::to_string(skip));
    ScratchDir dir;
    const std::string path = dir.File("in.yuv");
    dir.Write("in.yuv", std::vector<uint8_t>(3 * 12, 0x80));  // three 4x2 frames
    zvrotate::FrameInput input(path);
    input.Begin(12, skip);
    // Measured at three frames; then half of the next one goes away.
    ASSERT_EQ(truncate(path.c_str(), skip * 12 + 6), 0);
    EXPECT_EQ(input.Next(), nullptr);
    EXPECT_EQ(input.truncated(), path + " ended early, in frame " + std::to_string(skip + 1));
    EXPECT_EQ(input.framesRead(), skip);
  }
}

TEST(ZvrotateInput, KnowsAY4mFilesFrameCountOnlyWhenItsFrameHeadersAreBare) {
  const std::vector<Picture> frames = {RandomPicture(4, 2, 71), RandomPicture(4, 2, 72),
                                       RandomPicture(4, 2, 73)};
  const struct {
    const char *frameParams;
    int64_t skip;
    int64_t known;  // 0: not known in advance
  } kCases[] = {
      {"", 0, 3},
      {"", 2, 1},
      // Longer frame headers: the length alone would claim six frames.
      {" Xa-comment-of-twenty", 0, 0},
      {" Xa-comment-of-twenty", 1, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::string("'") + c.frameParams + "', --skip " + std::to_string(c.skip));
    ScratchDir dir;
    dir.Write("in.y4m", Y4m(frames, " F25:1", c.frameParams));
    zvrotate::FrameInput input(dir.File("in.y4m"));
    ASSERT_TRUE(input.isY4m());
    input.Begin(12, c.skip);
    EXPECT_EQ(input.knownFrames(), c.known);
  }
}

}  // namespace
