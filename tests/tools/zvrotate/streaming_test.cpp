// zvrotate on pipes: a consumer sees each frame as it is written, a cut
// stream keeps its whole frames, a huge claimed frame takes memory only for
// the bytes that come, and non-blocking pipes fed in small pieces carry
// every byte.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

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

TEST(ZvrotateStreaming, AConsumerSeesTheFirstFrameBeforeTheProducerGoesOn) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 61), RandomPicture(5, 3, 62)};
  dir.Write("one.yuv", Pack({frames[0]}, Named("i420", 5, 3)));
  dir.Write("two.yuv", Pack({frames[1]}, Named("i420", 5, 3)));
  dir.Write("one.y4m", Y4m({frames[0]}, " F25:1"));
  const std::vector<uint8_t> y4m = Y4m(frames, " F25:1");
  dir.Write("two.y4m", std::vector<uint8_t>(
                           y4m.begin() + static_cast<long>(dir.Read("one.y4m").size()), y4m.end()));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  // The producer goes on only once the consumer holds the first turned
  // frame (27 bytes), or gives up after 20 seconds; the first frame must
  // not wait for the second.
  for (const char *kind : {"yuv", "y4m"}) {
    SCOPED_TRACE(kind);
    const std::string size = std::string(kind) == "yuv" ? " -s 5x3 -l i420" : "";
    const std::string command =
        std::string("rm -f got1 verdict; { cat one.") + kind +
        "; i=0; while [ ! -e got1 ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done; "
        "if [ -e got1 ]; then echo early > verdict; else echo late > verdict; fi; cat two." +
        kind + "; } | zvrotate -a 90" + size +
        " - - | { dd bs=27 count=1 iflag=fullblock status=none of=first.nv21; touch got1; "
        "cat > rest.nv21; }";
    const RunResult r = dir.Run(command);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("verdict"), Bytes("early\n"));
    std::vector<uint8_t> got = dir.Read("first.nv21");
    const std::vector<uint8_t> rest = dir.Read("rest.nv21");
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, want);
  }
}

TEST(ZvrotateStreaming, ACutShortStreamKeepsItsWholeFramesAndSaysHowMany) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 71), RandomPicture(4, 2, 72)};
  std::vector<uint8_t> raw = Pack(frames, Named("i420", 4, 2));
  raw.push_back(0x80);
  dir.Write("cut.yuv", raw);
  std::vector<uint8_t> y4m = Y4m(frames, "");
  const std::string third = "FRAME\n12345";
  y4m.insert(y4m.end(), third.begin(), third.end());
  dir.Write("cut.y4m", y4m);
  const struct {
    const char *command;
    const char *message;
    size_t skipped = 0;
  } kCases[] = {
      {"cat cut.yuv | zvrotate -s 4x2 -l i420 -a 90 - - > out.nv21",
       "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
       "after 2 frames); 2 frames written to stdout before it\n"},
      {"zvrotate -a 90 cut.y4m - > out.nv21",
       "zvrotate: cut.y4m: frame 3 is cut short (5 of 12 bytes); 2 frames written to stdout "
       "before it\n"},
      {"mkfifo fifo && { cat fifo > out.nv21 & } && zvrotate -a 90 - fifo < cut.y4m; status=$?; "
       "wait; exit $status",
       "zvrotate: stdin: frame 3 is cut short (5 of 12 bytes); 2 frames written to fifo before "
       "it\n"},
      // Frames are numbered in the input, the skipped ones included.
      {"zvrotate -a 90 --skip 1 cut.y4m - > out.nv21",
       "zvrotate: cut.y4m: frame 3 is cut short (5 of 12 bytes); 1 frame written to stdout "
       "before it\n",
       1},
      {"cat cut.yuv | zvrotate -s 4x2 -l i420 -a 90 --skip 1 - - > out.nv21",
       "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
       "after 2 frames); 1 frame written to stdout before it\n",
       1},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.command);
    const RunResult r = dir.Run(c.command);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.Read("out.nv21"),
              ExpectedNv21(std::vector<Picture>(frames.begin() + c.skipped, frames.end()), 90));
    dir.Run("rm -f fifo out.nv21");
  }
}

TEST(ZvrotateStreaming, AHeaderClaimingHugeFramesTakesMemoryOnlyForTheBytesThatCome) {
  // Frames of 2,139,000,000 bytes claimed by a stream of a few: a file is
  // measured first, a pipe is read into memory taken as the bytes arrive.
  ScratchDir dir;
  dir.Write("huge.y4m", Bytes("YUV4MPEG2 W46000 H31000\nFRAME\n123"));
  const struct {
    const char *command;
    const char *message;
  } kCases[] = {
      {"zvrotate -a 90 huge.y4m out.nv21",
       "zvrotate: huge.y4m: 9 bytes are not a whole number of 2139000006-byte frames (9 bytes left "
       "over after 0 frames)\n"},
      {"cat huge.y4m | zvrotate -a 90 -o y4m - -",
       "zvrotate: stdin: frame 1 is cut short (3 of 2139000000 bytes)\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.command);
    const RunResult r = dir.Run(c.command);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
  }
#ifndef __SANITIZE_ADDRESS__  // whose shadow memory is resident too
  // The largest resident size of every program these runs started.
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "kB";
#endif
}

}  // namespace
