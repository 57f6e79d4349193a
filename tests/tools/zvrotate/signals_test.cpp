// zvrotate ended by a signal or a limit: no temporary file is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tools/zvrotate/tool_runner.h"
#include "tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

TEST(ZvrotateSignals, AnInterruptedRunLeavesNoFileBehind) {
  // The tool waits on a FIFO whose writer has sent one frame; the signal
  // comes once the temporary output exists.
  const struct {
    const char *signal;
    int status;
  } kCases[] = {{"TERM", 128 + SIGTERM},     {"HUP", 128 + SIGHUP},   {"INT", 128 + SIGINT},
                {"QUIT", 128 + SIGQUIT},     {"USR1", 128 + SIGUSR1}, {"USR2", 128 + SIGUSR2},
                {"ALRM", 128 + SIGALRM},     {"XCPU", 128 + SIGXCPU}, {"XFSZ", 128 + SIGXFSZ},
                {"VTALRM", 128 + SIGVTALRM}, {"PROF", 128 + SIGPROF}, {"ABRT", 128 + SIGABRT}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.signal);
    ScratchDir dir;
    dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("out.nv21", {'o', 'l', 'd'});
    ASSERT_EQ(dir.Run("mkfifo slow.yuv").status, 0);
    const auto before = dir.Contents();
    const auto names = dir.Names();
    const RunResult r = dir.Run(
        // The tool itself, not a shell function around it, gets the signal. A
        // background job of a script starts with SIGINT and SIGQUIT ignored, which the
        // tool rightly keeps: env gives it the default disposition back.
        // No core file is left by the signals that dump one.
        "ulimit -c 0; env --default-signal=INT,QUIT " + std::string(ZVROTATE_COMMAND) +
        " -s 4x2 -l i420 -a 90 --preview p.png slow.yuv out.nv21 & tool=$!; "
        "exec 3> slow.yuv; cat frame.yuv >&3; "
        "i=0; until ls -A | grep -q '^\\.out\\.nv21\\.tmp' || [ $i -ge 200 ]; do sleep 0.05; "
        "i=$((i + 1)); done; ls -A | grep -q '^\\.p\\.png\\.tmp' && echo saw temporary files; "
        "kill -" +
        std::string(c.signal) + " $tool; wait $tool; echo status $?; exec 3>&-");
    EXPECT_EQ(r.out, "saw temporary files\nstatus " + std::to_string(c.status) + "\n") << r.err;
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(dir.Contents(), before);
  }
}

TEST(ZvrotateSignals, AFileSizeLimitBelowTheOutputLeavesNoFileBehind) {
  // The write past `ulimit -f` raises SIGXFSZ, whose default action would
  // leave the temporary file half written.
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(4 * 6144, 0x80));  // four 64x64 frames
  dir.Write("out.nv21", Bytes("old"));
  const auto before = dir.Contents();
  const RunResult r = dir.Run("(ulimit -c 0 && ulimit -f 8 && exec " ZVROTATE_COMMAND
                              " -s 64x64 -l i420 -a 90 in.yuv out.nv21) "
                              "2>/dev/null; "
                              "echo status $?");
  EXPECT_EQ(r.out, "status " + std::to_string(128 + SIGXFSZ) + "\n");
  EXPECT_EQ(dir.Contents(), before);
}

TEST(ZvrotateSignals, AReaderThatGoesAwayLeavesNoPreviewBehind) {
  // Three frames larger than a pipe's buffer (zvrotate asks for a
  // megabyte) into a reader that takes ten bytes: a write meets the closed
  // pipe, SIGPIPE ends the run.
  ScratchDir dir;
  dir.Write("big.yuv", std::vector<uint8_t>(3 * 1572864, 0x80));  // 1024x1024 i420
  const RunResult r = dir.Run(
      "{ zvrotate -s 1024x1024 -l i420 -a 90 --preview p.png big.yuv -; echo $? > status; } | "
      "head -c 10 > /dev/null");
  EXPECT_EQ(dir.Read("status"), Bytes(std::to_string(128 + SIGPIPE) + "\n")) << r.err;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"big.yuv", "status"}));
}

}  // namespace
