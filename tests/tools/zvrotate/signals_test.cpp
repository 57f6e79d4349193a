// zvrotate ended by a signal or a limit: no temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

TEST(ZvrotateSignals, AnInterruptedRunLeavesNoFileBehind) {
  // The tool waits on a FIFO whose writer has sent one frame; the signal
  // comes once both temporary files exist.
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
        "both() { ls -A | grep -q '^\\.out\\.nv21\\.tmp' && ls -A | grep -q '^\\.p\\.png\\.tmp'; "
        "}; "
        "i=0; until both || [ $i -ge 200 ]; do sleep 0.05; i=$((i + 1)); done; "
        "both && echo saw temporary files; "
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

// Starts the tool on the FIFO slow.yuv in `dir`, with `ignored` ignored
// as a starter such as nohup leaves it (0: none).
pid_t StartOnFifo(const ScratchDir &dir, int ignored) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.path().c_str()) != 0) _exit(127);
  const int none = open("/dev/null", O_RDONLY);
  if (none < 0 || dup2(none, 0) < 0) _exit(127);
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  if (ignored != 0) signal(ignored, SIG_IGN);
  execl("/bin/sh", "sh", "-c",
        "exec " ZVROTATE_COMMAND " -s 4x2 -l i420 -a 90 --preview p.png slow.yuv out.nv21",
        static_cast<char *>(nullptr));
  _exit(127);
}

bool HasBothTemporaryFiles(const ScratchDir &dir) {
  bool out = false, preview = false;
  for (const std::string &n : dir.Names()) {
    out = out || n.rfind(".out.nv21.tmp", 0) == 0;
    preview = preview || n.rfind(".p.png.tmp", 0) == 0;
  }
  return out && preview;
}

TEST(ZvrotateSignals, ARunEndsByTheSignalThatEndedItWithNoFileLeft) {
  // Death by the signal itself, not an exit status that looks like it: the
  // tool's parent sees the signal. Real-time signals included, and the two
  // below SIGRTMIN that glibc keeps, where the kernel lets a handler in.
  struct Case {
    std::string what;
    int ignored;  // by whoever started the tool
    std::vector<int> sent;
    int death;  // 0: none, the run ends well
  };
  std::vector<Case> cases = {
      {"SIGTERM", 0, {SIGTERM}, SIGTERM},
      {"SIGHUP", 0, {SIGHUP}, SIGHUP},
      {"SIGRTMIN+1", 0, {SIGRTMIN + 1}, SIGRTMIN + 1},
      // Ignored stays ignored: the run then ends with its input.
      {"SIGHUP ignored", SIGHUP, {SIGHUP}, 0},
  };
#ifndef ZV_CROSS_BUILD
  // The emulator of a cross build keeps the last one for itself.
  cases.push_back({"SIGRTMAX", 0, {SIGRTMAX}, SIGRTMAX});
#endif
#if defined(__x86_64__)
  for (int kept : {32, 33}) cases.push_back({"signal " + std::to_string(kept), 0, {kept}, kept});
#endif
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("out.nv21", Bytes("old"));
    ASSERT_EQ(mkfifo(dir.File("slow.yuv").c_str(), 0600), 0);
    // Held open for reading and writing, so that the tool's open does not
    // wait and its read waits after the first frame.
    const int fifo = open(dir.File("slow.yuv").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const auto before = dir.Contents();
    const auto names = dir.Names();
    const pid_t tool = StartOnFifo(dir, c.ignored);
    ASSERT_GT(tool, 0);
    const std::vector<uint8_t> frame(12, 0x80);
    EXPECT_EQ(write(fifo, frame.data(), frame.size()), 12);
    for (int i = 0; i < 400 && !HasBothTemporaryFiles(dir); ++i) usleep(50000);
    EXPECT_TRUE(HasBothTemporaryFiles(dir));
    for (int s : c.sent) kill(tool, s);
    // The input ends only after the signals were sent.
    if (c.death == 0) close(fifo);
    // A tool that outlives the signals is stopped, and the case fails.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 400 && ended == 0; ++i) {
      ended = waitpid(tool, &status, WNOHANG);
      if (ended == 0) usleep(50000);
    }
    if (ended == 0) {
      kill(tool, SIGKILL);
      waitpid(tool, &status, 0);
      ADD_FAILURE() << "the tool outlived the signals";
    }
    if (c.death == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_EQ(dir.Read("out.nv21").size(), 12u);
      EXPECT_EQ(dir.Names(), (std::set<std::string>{"out.nv21", "p.png", "slow.yuv"}));
      continue;
    }
    close(fifo);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.death);
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(dir.Contents(), before);
  }
}

}  // namespace
