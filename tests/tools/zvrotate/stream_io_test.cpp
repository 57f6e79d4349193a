// How zvrotate meets pipes and files that do not behave like a quiet file:
// pipes handed over non-blocking, fed in small pieces and read slowly, and
// an input file that another program cuts short while it is being read.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tools/zvrotate/tool_runner.h"
#include "tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/frame_buffer.h"
#include "zvrotate/frame_input.h"

extern char **environ;

namespace {

using namespace zvtest;

// Frames larger than any pipe's buffer, so that neither end keeps up.
constexpr int kSide = 1024;
constexpr size_t kFrameBytes = kSide * kSide * 3 / 2;

// Runs the tool in `dir` with `args` on a pipe for stdin and one for
// stdout, both non-blocking at the tool's end, as a program that set
// O_NONBLOCK on a shared pipe may hand them over. The input goes in pieces
// of `piece` bytes, with a pause before the first and at each frame, so
// that the tool finds its input empty; the output is taken 1000 bytes at a
// time.
RunResult RunOnNonBlockingPipes(const ScratchDir &dir, const std::string &args,
                                const std::vector<uint8_t> &input, size_t piece,
                                std::vector<uint8_t> *output) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
  EXPECT_EQ(fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  const std::string line = "cd '" + dir.path() + "' && exec " ZVROTATE_COMMAND " " + args;
  const char *argv[] = {"sh", "-c", line.c_str(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char **>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Our own ends block; poll says which one can go on.
  signal(SIGPIPE, SIG_IGN);
  size_t sent = 0;
  bool paused = false;
  int toTool = in[1];
  for (;;) {
    struct pollfd p[2] = {{out[0], POLLIN, 0}, {toTool, POLLOUT, 0}};
    const int n = poll(p, toTool < 0 ? 1 : 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (toTool >= 0 && (p[1].revents & (POLLOUT | POLLERR)) != 0) {
      if (!paused && sent % kFrameBytes == 0) usleep(50 * 1000);
      const size_t size = std::min(piece, input.size() - sent);
      const ssize_t w = write(toTool, input.data() + sent, size);
      paused = w > 0 && sent % kFrameBytes == 0;
      if (w > 0) sent += static_cast<size_t>(w);
      if (w < 0 || sent == input.size()) {
        close(toTool);
        toTool = -1;
      }
    }
    if ((p[0].revents & (POLLIN | POLLHUP)) != 0) {
      uint8_t buffer[1000];
      const ssize_t r = read(out[0], buffer, sizeof buffer);
      if (r <= 0) break;
      output->insert(output->end(), buffer, buffer + r);
    }
  }
  if (toTool >= 0) close(toTool);
  close(out[0]);
  RunResult result;
  char text[4096];
  for (ssize_t r; (r = read(err[0], text, sizeof text)) > 0;) result.err.append(text, r);
  close(err[0]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  signal(SIGPIPE, SIG_DFL);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(ZvrotateStreaming, NonBlockingPipesInSmallPiecesCarryEveryByte) {
  // A read that finds nothing, or a write that finds the pipe full, waits
  // for the pipe instead of failing; a write the pipe takes in part goes on
  // from where it stopped.
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(kSide, kSide, 81),
                                       RandomPicture(kSide, kSide, 82)};
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  const struct {
    const char *what;
    std::string args;
    std::vector<uint8_t> input;
    size_t piece;
  } kCases[] = {
      {"raw frames", SizeArg(kSide, kSide) + " -l i420 -a 90 - -",
       Pack(frames, Named("i420", kSide, kSide)), 4093},
      // Pieces that end inside the stream header and the frame headers.
      {"Y4M", "-a 90 - -", Y4m(frames, " F25:1"), 7},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> got;
    const RunResult r = RunOnNonBlockingPipes(dir, c.args, c.input, c.piece, &got);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectSummary(r, 2);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
  }
}

TEST(ZvrotateFiles, AnInputFileCutShortWhileItIsReadEndsTheRunAsAShortInputDoes) {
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

// The buffer starts on a unit's boundary wherever the system places its
// mapping: at any page inside a unit, with pages of 4 KiB and of 64 KiB.
TEST(ZvrotateFrameBuffer, PlanHoldsTheWholeFrameFromAnyStart) {
  const size_t huge = size_t{2} << 20;
  for (size_t page : {size_t{4096}, size_t{65536}}) {
    for (size_t bytes : {size_t{1}, page - 1, page, page + 1, huge - 1, huge, huge + 1,
                         size_t{1920 * 1088 * 3 / 2}, size_t{INT32_MAX}}) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes, pages of " + std::to_string(page));
      const zvrotate::BufferPlan plan = zvrotate::PlanBuffer(bytes, page);
      EXPECT_EQ(plan.unit, bytes >= huge ? huge : page);
      EXPECT_GE(plan.length, bytes);
      EXPECT_EQ(plan.length % plan.unit, 0u);
      for (size_t offset : {size_t{0}, page, plan.unit - page}) {
        const uintptr_t begin = (uintptr_t{1} << 40) + offset;
        const uintptr_t at = zvrotate::AlignUp(begin, plan.unit);
        EXPECT_EQ(at % plan.unit, 0u);
        EXPECT_GE(at, begin);
        EXPECT_LE(at + plan.length, begin + plan.reserve) << "offset " << offset;
      }
    }
  }
  // And a real one, larger than a huge page, every byte of it.
  const size_t bytes = 3 * huge + 5;
  zvrotate::FrameBuffer buffer(bytes);
  ASSERT_TRUE(buffer);
  memset(buffer.data(), 0x5A, bytes);
  EXPECT_EQ(buffer.data()[bytes - 1], 0x5A);
}

}  // namespace
