// zvrotate and the files it writes: modes, owners and links of the files it
// replaces, what it refuses, streaming into pipes, and that a signal or a
// failing file system at any step leaves every file whole.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/zvrotate/tool_runner.h"
#include "tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

// ---- Files it replaces -----------------------------------------------------

TEST(ZvrotateFiles, ReplacesAnExistingOutputAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 6)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  dir.Write("out.nv21", {'o', 'l', 'd'});
  const RunResult r = dir.Run("zvrotate --size=4x2 --layout=i420 --angle=180 in.yuv out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 180));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
}

std::string Octal(mode_t mode) {
  char text[16];
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Run by whoever runs the tests: a user without CAP_FSETID loses a file's
// set-id bits on every write to it, so the mode is given after the last.
TEST(ZvrotateFiles, KeepsAReplacedFilesModeAndGivesANewOneTheUmasks) {
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  const std::string rotate = "zvrotate -s 4x2 -l i420 -a 90 in.yuv ";
  for (mode_t mode : {0600, 0640, 0755, 0444 | 0200, 02750, 04755, 02755, 06711}) {
    SCOPED_TRACE(Octal(mode));
    dir.Write("old.nv21", {'o', 'l', 'd'});
    ASSERT_EQ(chmod(dir.File("old.nv21").c_str(), mode), 0);
    ASSERT_EQ(Octal(dir.Status("old.nv21").st_mode), Octal(mode)) << "the test's own chmod";
    ASSERT_EQ(dir.Run(rotate + "old.nv21").status, 0);
    EXPECT_EQ(Octal(dir.Status("old.nv21").st_mode), Octal(mode));
    EXPECT_EQ(dir.Read("old.nv21").size(), 12u);
  }
  const struct {
    const char *umask;
    mode_t mode;
  } kNew[] = {{"022", 0644}, {"027", 0640}, {"077", 0600}, {"0", 0666}};
  for (const auto &c : kNew) {
    SCOPED_TRACE(c.umask);
    const RunResult r = dir.Run(std::string("umask ") + c.umask + " && " + rotate + "new.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Octal(dir.Status("new.nv21").st_mode), Octal(c.mode));
    ASSERT_EQ(unlink(dir.File("new.nv21").c_str()), 0);
  }
}

TEST(ZvrotateFiles, WritesTheFileALinkNamesDanglingOrNotAndWritesIntoAPipeInPlace) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(6, 4, 7), RandomPicture(6, 4, 8)};
  dir.Write("in.yuv", Pack(frames, Named("yv12", 6, 4)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  const std::string rotate = "zvrotate -s 6x4 -l yv12 -a 90 in.yuv ";
  ASSERT_EQ(dir.Run("mkdir sub && echo old > real.nv21").status, 0);
  const struct {
    const char *setup;
    const char *output;
    const char *written;
  } kCases[] = {
      {"ln -s real.nv21 link.nv21", "link.nv21", "real.nv21"},
      {"ln -s new.nv21 dangling.nv21", "dangling.nv21", "new.nv21"},
      {"ln -s sub/deep.nv21 into.nv21", "into.nv21", "sub/deep.nv21"},
      {"ln -s ../chain2.nv21 sub/chain1 && ln -s sub/chain1 chain0", "chain0", "chain2.nv21"},
      {"ln -s \"$PWD/abs.nv21\" abslink", "abslink", "abs.nv21"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.output);
    const RunResult r =
        dir.Run(std::string(c.setup) + " && " + rotate + c.output + " && test -L " + c.output);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read(c.written), want);
  }
  // A pipe (like /dev/null, a device) cannot be renamed over; it is written
  // directly and stays a pipe.
  const RunResult r = dir.Run("mkfifo pipe && { cat pipe > piped.nv21 & } && " + rotate +
                              "pipe && wait && test -p pipe");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("piped.nv21"), want);
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"in.yuv", "real.nv21", "link.nv21", "new.nv21", "dangling.nv21",
                                   "sub", "into.nv21", "chain0", "chain2.nv21", "abslink",
                                   "abs.nv21", "pipe", "piped.nv21"}));
  EXPECT_EQ(ScratchDir::Listing(dir.File("sub")), (std::set<std::string>{"deep.nv21", "chain1"}));
}

// The kernel's protected_symlinks rule, whatever the machine's setting: in a
// sticky folder that everyone may write, a link is followed only when it is
// the user's or the folder owner's. Other users are plain ids, given to a
// link by lchown, which only root may do.
TEST(ZvrotateFiles, FollowsALinkInASharedFolderOnlyWhenTheUserOrTheFolderOwnerMadeIt) {
  const uid_t me = geteuid();
  const uid_t other = 65533, third = 65532;
  const struct {
    const char *what;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    bool dangling, followed;
  } kCases[] = {
      {"the user's own link", 01777, me, me, false, true},
      {"the user's own dangling link", 01777, me, me, true, true},
      {"another user's link", 01777, me, other, false, false},
      {"another user's dangling link", 01777, me, other, true, false},
      {"the folder owner's link", 01777, other, other, false, true},
      {"the user's link in another's folder", 01777, other, me, true, true},
      {"a third user's link in another's folder", 01777, other, third, false, false},
      {"another user's link, folder not sticky", 0777, me, other, false, true},
      {"another user's link, folder not writable by all", 01775, me, other, false, true},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if ((c.folderOwner != me || c.linkOwner != me) && me != 0) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("private.nv21", Bytes("mine"));
    ASSERT_EQ(chmod(dir.File("private.nv21").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0700), 0);
    const std::string target = c.dangling ? "../new.nv21" : "../private.nv21";
    ASSERT_EQ(symlink(target.c_str(), dir.File("shared/out.nv21").c_str()), 0);
    ASSERT_EQ(lchown(dir.File("shared/out.nv21").c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(dir.File("shared").c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), c.folderMode), 0);
    const auto before = dir.Contents();
    const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv shared/out.nv21");
    if (c.followed) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dir.Read(c.dangling ? "new.nv21" : "private.nv21").size(), 12u);
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err,
                "zvrotate: cannot write shared/out.nv21: shared/out.nv21 is a link of "
                "another user (uid " +
                    std::to_string(c.linkOwner) +
                    ") in the shared folder shared; not following it\n");
      EXPECT_EQ(dir.Contents(), before);
      EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "private.nv21", "shared"}));
    }
    EXPECT_EQ(ScratchDir::Listing(dir.File("shared")), std::set<std::string>{"out.nv21"});
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 0700), 0);
  }
  if (skipped > 0) {
    GTEST_SKIP() << skipped
                 << " cases need another user's link or folder, which only root can make";
  }
}

TEST(ZvrotateFiles, TakesTheLongestNameAFileMayHave) {
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  const std::string name(NAME_MAX, 'n');
  const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv " + name);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", name}));
}

TEST(ZvrotateFiles, KeepsTheOwnerOfAReplacedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("out.nv21", {'o', 'l', 'd'});
  ASSERT_EQ(chown(dir.File("out.nv21").c_str(), 65534, 65534), 0);
  ASSERT_EQ(dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21").status, 0);
  EXPECT_EQ(dir.Status("out.nv21").st_uid, 65534u);
  EXPECT_EQ(dir.Status("out.nv21").st_gid, 65534u);
  EXPECT_EQ(dir.Read("out.nv21").size(), 12u);
}

// Root may write anything, so these run the tool as nobody: a copy of it
// and of the build's libraries it loads, in a folder that user can read.
TEST(ZvrotateFiles, RefusesWhatTheUserMayNotWrite) {
#ifdef ZV_CROSS_BUILD
  GTEST_SKIP() << "the cross build's tool runs under an emulator";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user (nobody)";
  if (system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // nobody may create files here
  const std::string nobody = ToolAsUser(dir, 65534, 65534, "") + "-s 4x2 -l i420 -a 90 ";
  ASSERT_NE(nobody, "-s 4x2 -l i420 -a 90 ");
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("ro.png", {'o', 'l', 'd'});
  ASSERT_EQ(chmod(dir.File("ro.png").c_str(), 0444), 0);
  ASSERT_EQ(system(("mkdir -m 0755 '" + dir.File("locked") + "'").c_str()), 0);
  chmod(dir.File("in.yuv").c_str(), 0644);
  // The copy works for nobody where it may write.
  ASSERT_EQ(dir.Run(nobody + "in.yuv mine.nv21").status, 0);
  ASSERT_EQ(unlink(dir.File("mine.nv21").c_str()), 0);
  const struct {
    const char *args;
    const char *message;
  } kCases[] = {
      {"in.yuv ro.png", "zvrotate: cannot write ro.png: Permission denied\n"},
      {"--preview ro.png in.yuv new.nv21", "zvrotate: cannot write ro.png: Permission denied\n"},
      {"in.yuv locked/new.nv21", "zvrotate: cannot write locked/new.nv21: Permission denied\n"},
  };
  const auto before = dir.Contents();
  const auto names = dir.Names();
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.args);
    const RunResult r = dir.Run(nobody + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.Contents(), before);
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(dir.Status("ro.png").st_mode & 07777, 0444u);
  }
}

// ---- Pipes and signals -----------------------------------------------------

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

// The state of the outputs after a run: both as they were, or both new.
enum class Outcome { kAsBefore, kBothNew };

struct FaultCase {
  const char *what;
  const char *faults;
  bool previewExists;
  int status;
  const char *message;  // the whole of stderr
  Outcome outcome;
};

// Runs the case on a fresh output, an old preview or none, and checks its
// status, its message (none from the tool when a signal ends it) and the
// files it left.
void CheckFaultCase(const FaultCase &c) {
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("out.nv21", Bytes("old output"));
  if (c.previewExists) dir.Write("p.png", Bytes("old preview"));
  const auto before = dir.Contents();
  std::set<std::string> names = dir.Names();
  const RunResult r = RunWithFaults(
      dir, c.faults, "-s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21; echo status $?");
  EXPECT_EQ(r.out, "status " + std::to_string(c.status) + "\n");
  if (c.message[0] != '\0') {
    EXPECT_EQ(r.err, c.message);
  } else {
    EXPECT_EQ(r.err.find("zvrotate"), std::string::npos) << r.err;  // the shell names the signal
  }
  if (c.outcome == Outcome::kAsBefore) {
    EXPECT_EQ(dir.Contents(), before);
  } else {
    names.insert("p.png");
    EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
    const std::vector<uint8_t> png = dir.Read("p.png");
    EXPECT_EQ(std::string(png.begin(), png.begin() + std::min<size_t>(4, png.size())), "\x89PNG");
  }
  EXPECT_EQ(dir.Names(), names);  // no temporary file, no backup left
}

TEST(ZvrotateFaults, AFailureToCommitLeavesEveryFileAsItWas) {
  const FaultCase kCases[] = {
      {"a replaced output whose rename fails, after its preview's", "rename:out.nv21:EACCES", true,
       2, "zvrotate: cannot write out.nv21: Permission denied\n", Outcome::kAsBefore},
      {"a new preview, then the output's rename fails", "rename:out.nv21:EACCES", false, 2,
       "zvrotate: cannot write out.nv21: Permission denied\n", Outcome::kAsBefore},
      {"the preview's rename fails", "rename:p.png:EXDEV", true, 2,
       "zvrotate: cannot write p.png: Invalid cross-device link\n", Outcome::kAsBefore},
      {"the output cannot be closed", "close:out.nv21:EIO", true, 2,
       "zvrotate: cannot write out.nv21: Input/output error\n", Outcome::kAsBefore},
      {"the preview cannot be closed", "fclose:p.png:ENOSPC", false, 2,
       "zvrotate: cannot write p.png: No space left on device\n", Outcome::kAsBefore},
      {"the output does not reach the disk", "fsync:out.nv21:EIO", true, 2,
       "zvrotate: cannot write out.nv21: Input/output error\n", Outcome::kAsBefore},
      {"the preview's temporary file cannot be made", "create:p.png:EACCES", true, 2,
       "zvrotate: cannot write p.png: Permission denied\n", Outcome::kAsBefore},
  };
  for (const FaultCase &c : kCases) {
    SCOPED_TRACE(c.what);
    CheckFaultCase(c);
  }
}

TEST(ZvrotateSignals, ASignalAtAnyStepLeavesBothOutputsOldOrBothNew) {
  // Until the commit, a signal removes the temporary files; once the
  // renames have begun, it waits for them to end.
  const FaultCase kCases[] = {
      {"the output's temporary file made", "create:out.nv21:SIGTERM", true, 128 + SIGTERM, "",
       Outcome::kAsBefore},
      {"the preview's temporary file made", "create:p.png:SIGTERM", false, 128 + SIGTERM, "",
       Outcome::kAsBefore},
      {"the output written and closed", "close:out.nv21:SIGHUP", true, 128 + SIGHUP, "",
       Outcome::kAsBefore},
      {"the preview on the disk", "fsync:p.png:SIGINT", true, 128 + SIGINT, "", Outcome::kAsBefore},
      {"the output's backup made", "link:out.nv21:SIGTERM", true, 128 + SIGTERM, "",
       Outcome::kBothNew},
      {"the preview renamed", "rename:p.png:SIGTERM", true, 128 + SIGTERM, "", Outcome::kBothNew},
      {"the new preview renamed", "rename:p.png:SIGHUP", false, 128 + SIGHUP, "",
       Outcome::kBothNew},
  };
  for (const FaultCase &c : kCases) {
    SCOPED_TRACE(c.what);
    CheckFaultCase(c);
  }
}

}  // namespace
