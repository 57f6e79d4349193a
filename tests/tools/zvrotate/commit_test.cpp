// zvrotate's commit: a failing file system or a signal at any step leaves
// the output and the preview both as they were, or both new.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

constexpr uid_t kOtherUser = 65533;

std::string Text(const std::vector<uint8_t> &bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A file system without renameat2's exchange, as FUSE and exFAT are.
constexpr char kNoExchange[] = "exchange::EINVAL,";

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
// files it left; `more` comes before the case's own rules.
void CheckFaultCase(const FaultCase &c, const std::string &more = "") {
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("out.nv21", Bytes("old output"));
  if (c.previewExists) dir.Write("p.png", Bytes("old preview"));
  const auto before = dir.Contents();
  std::set<std::string> names = dir.Names();
  const RunResult r = RunWithFaults(
      dir, more + c.faults, "-s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21; echo status $?");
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

TEST(ZvrotateCommit, AFailingFileSystemLeavesEveryFileAsItWas) {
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
  for (const char *more : {"", kNoExchange}) {
    for (const FaultCase &c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (more[0] == '\0' ? "" : ", without the exchange"));
      CheckFaultCase(c, more);
    }
  }
}

TEST(ZvrotateCommit, WithoutTheExchangeAFailedCopyOfTheOldOutputChangesNothing) {
  // The copy is made, given the old mode and synced before any rename.
  const FaultCase kCases[] = {
      {"the old output cannot be copied", "create:.out.nv21.old:EACCES", true, 2,
       "zvrotate: cannot write out.nv21: Permission denied\n", Outcome::kAsBefore},
      {"the old output's copy does not reach the disk", "fsync:.out.nv21.old:EIO", true, 2,
       "zvrotate: cannot write out.nv21: Input/output error\n", Outcome::kAsBefore},
      {"the old preview's copy does not reach the disk", "fsync:.p.png.old:EIO", true, 2,
       "zvrotate: cannot write p.png: Input/output error\n", Outcome::kAsBefore},
  };
  for (const FaultCase &c : kCases) {
    SCOPED_TRACE(c.what);
    CheckFaultCase(c, kNoExchange);
  }
}

TEST(ZvrotateCommit, ASignalAtAnyStepLeavesBothOutputsOldOrBothNew) {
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
      {"the output in place", "rename:out.nv21:SIGTERM", true, 128 + SIGTERM, "",
       Outcome::kBothNew},
      {"the preview renamed", "rename:p.png:SIGTERM", true, 128 + SIGTERM, "", Outcome::kBothNew},
      {"the new preview renamed", "rename:p.png:SIGHUP", false, 128 + SIGHUP, "",
       Outcome::kBothNew},
  };
  for (const char *more : {"", kNoExchange}) {
    for (const FaultCase &c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (more[0] == '\0' ? "" : ", without the exchange"));
      CheckFaultCase(c, more);
    }
  }
}

TEST(ZvrotateCommit, AKillAtAnyStepLeavesEachTargetOldOrNewAndTheNextRunCleansUp) {
  // The tool waits at the step and is killed there, as a crash or a pulled
  // plug would end it: each name holds its old file or its new one, never
  // nothing, and the next run on them removes what was left beside them.
  const struct {
    const char *what;
    const char *faults;
    bool previewNew, outputNew;
  } kCases[] = {
      {"before the preview's exchange", "exchange:p.png:STALL", false, false},
      {"between the two exchanges", "exchange:out.nv21:STALL", true, false},
      {"before the old output goes", "unlink:.out.nv21.tmp:STALL", true, true},
      {"without the exchange, before the output's copy",
       "exchange::EINVAL,create:.out.nv21.old:STALL", true, false},
      {"without the exchange, the copy made", "exchange::EINVAL,rename:out.nv21:STALL", true,
       false},
      {"without the exchange, before the copy goes", "exchange::EINVAL,unlink:.out.nv21.old:STALL",
       true, true},
  };
  const std::vector<uint8_t> frame(12, 0x80);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.yuv", frame);
    dir.Write("out.nv21", Bytes("old output"));
    dir.Write("p.png", Bytes("old preview"));
    const StallFifos fifos(dir);
    ASSERT_TRUE(fifos.made());
    const std::string &gate = fifos.gate();
    const std::string rotate = "-s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21";
    const RunResult r =
        RunWithFaults(dir, c.faults,
                      rotate + " 2>/dev/null & tool=$!; timeout 20 cat '" + gate +
                          ".reached'; kill -KILL $tool; wait $tool; echo status $?");
    EXPECT_EQ(r.out, "status " + std::to_string(128 + SIGKILL) + "\n");
    EXPECT_EQ(dir.Read("out.nv21"), c.outputNew ? frame : Bytes("old output"));
    const std::string png = Text(dir.Read("p.png"));
    EXPECT_EQ(c.previewNew ? png.substr(0, 4) : png, c.previewNew ? "\x89PNG" : "old preview");
    EXPECT_GT(dir.Names().size(), 3u) << "the kill left nothing to clean up";
    const RunResult again = dir.Run("zvrotate " + rotate);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21", "p.png"}));
  }
}

TEST(ZvrotateCommit, ATakenTemporaryNameIsNotUsedAndAnotherIsTried) {
  // A name that exists when the temporary file is made (someone planted
  // it, or another run has it): never opened, another is drawn.
  for (const char *faults : {"create:.out.nv21.tmp:EEXIST:once", "create:.p.png.tmp:EEXIST:once"}) {
    SCOPED_TRACE(faults);
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    const RunResult r =
        RunWithFaults(dir, faults, "-s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21", "p.png"}));
  }
}

TEST(ZvrotateCommit, ANameTakenAfterTheCheckIsReplacedOnlyIfItIsTheUsersOwnFile) {
  // No out.nv21 when the run starts; something takes the name while the
  // tool waits before its commit: another of the user's runs on the same
  // output (its file is then replaced, as an old target is), or someone
  // else (the name is then theirs, and kept).
  const struct {
    const char *what;
    const char *planted;
    bool asRoot;  // only root can make the name another user's
    bool replaced;
  } kCases[] = {
      {"the user's own file", "printf planted > out.nv21", false, true},
      {"a link", "ln -s nowhere out.nv21", false, false},
      {"the user's file with a second name", "printf planted > out.nv21 && ln out.nv21 more", false,
       false},
      {"another user's file", "printf planted > out.nv21 && chown 65533 out.nv21", true, false},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.asRoot && geteuid() != 0) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    const StallFifos fifos(dir);
    ASSERT_TRUE(fifos.made());
    const std::string &gate = fifos.gate();
    const RunResult r =
        RunWithFaults(dir, "rename:out.nv21:STALL:once",
                      "-s 4x2 -l i420 -a 90 in.yuv out.nv21 2>err & tool=$!; timeout 20 cat '" +
                          gate + ".reached'; " + c.planted + "; timeout 20 sh -c \": > '" + gate +
                          ".go'\"; wait $tool; echo status $?");
    const std::string err = Text(dir.Read("err"));
    dir.Run("rm err more");
    if (c.replaced) {
      EXPECT_EQ(r.out, "status 0\n") << err;
      EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
    } else {
      EXPECT_EQ(r.out, "status 2\n");
      EXPECT_EQ(err, "zvrotate: cannot write out.nv21: File exists\n");
      EXPECT_NE(dir.Status("out.nv21").st_size, 12);
    }
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need another user's file";
}

TEST(ZvrotateCommit, AFailedCommitGivesBackOnlyWhatItPlacedNeverAnotherRunsFile) {
  // Run A puts its preview in place, then waits before its output, whose
  // exchange then fails. Meanwhile run B of the same user on the same files
  // commits both. A's undo must leave B's preview alone: it is no longer
  // the file that A put there.
  const struct {
    const char *what;
    bool previewExists;
  } kCases[] = {{"a new preview", false}, {"an old preview", true}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("a.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("b.yuv", std::vector<uint8_t>(12, 0x40));
    dir.Write("out.nv21", Bytes("old output"));
    if (c.previewExists) dir.Write("p.png", Bytes("old preview"));
    ASSERT_EQ(dir.Run("zvrotate -s 4x2 -l i420 -a 90 --preview b.png b.yuv b.nv21").status, 0);
    const std::vector<uint8_t> preview = dir.Read("b.png");
    ASSERT_EQ(dir.Run("rm b.png b.nv21").status, 0);
    const StallFifos fifos(dir);
    ASSERT_TRUE(fifos.made());
    const std::string &gate = fifos.gate();
    const std::string rotate = "-s 4x2 -l i420 -a 90 --preview p.png ";
    const RunResult r = RunWithFaults(
        dir, "exchange:out.nv21:STALL+EIO",
        rotate + "a.yuv out.nv21 2>err & tool=$!; timeout 20 cat '" + gate +
            ".reached'; zvrotate " + rotate + "b.yuv out.nv21 2>/dev/null; echo B $?; " +
            "timeout 20 sh -c \": > '" + gate + ".go'\"; wait $tool; echo A $?");
    EXPECT_EQ(r.out, "B 0\nA 2\n");
    EXPECT_EQ(Text(dir.Read("err")), "zvrotate: cannot write out.nv21: Input/output error\n");
    ASSERT_EQ(dir.Run("rm err").status, 0);
    EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x40));
    EXPECT_EQ(dir.Read("p.png"), preview);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"a.yuv", "b.yuv", "out.nv21", "p.png"}));
  }
}

TEST(ZvrotateCommit, TheNewFileTakesTheOldFilesModeAsItIsAtTheCommit) {
  // The old file's owner narrows its mode while the tool works (it waits
  // as its temporary file is made, after the check): what it no longer
  // grants, the new file does not grant either.
  const struct {
    const char *what;
    mode_t before, during, after;
  } kCases[] = {
      {"made private", 0664, 0600, 0600},
      {"its group's write taken", 0664, 0644, 0644},
      {"given a set-uid bit", 0755, 04755, 0755},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("out.nv21", Bytes("old output"));
    ASSERT_EQ(chmod(dir.File("out.nv21").c_str(), c.before), 0);
    const StallFifos fifos(dir);
    ASSERT_TRUE(fifos.made());
    const std::string &gate = fifos.gate();
    char mode[8];
    snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(c.during));
    const RunResult r = RunWithFaults(
        dir, "create:.out.nv21.tmp:STALL",
        "-s 4x2 -l i420 -a 90 in.yuv out.nv21 2>/dev/null & tool=$!; timeout 20 cat '" + gate +
            ".reached'; chmod " + mode + " out.nv21; timeout 20 sh -c \": > '" + gate +
            ".go'\"; wait $tool; echo status $?");
    EXPECT_EQ(r.out, "status 0\n");
    EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
    EXPECT_EQ(dir.Status("out.nv21").st_mode & 07777, c.after);
  }
}

TEST(ZvrotateCommit, AFileOfTheUsersMadeAfterTheCheckKeepsItsModeWhenReplaced) {
  // No out.nv21 when the run starts; the user's own private file takes the
  // name while the tool waits before its commit. It is replaced as an old
  // target is, and so its mode is kept: permissions never grow.
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  const StallFifos fifos(dir);
  ASSERT_TRUE(fifos.made());
  const std::string &gate = fifos.gate();
  const RunResult r = RunWithFaults(
      dir, "rename:out.nv21:STALL:once",
      "-s 4x2 -l i420 -a 90 in.yuv out.nv21 2>/dev/null & tool=$!; timeout 20 cat '" + gate +
          ".reached'; (umask 077 && printf private > out.nv21); timeout 20 sh -c \": > '" + gate +
          ".go'\"; wait $tool; echo status $?");
  EXPECT_EQ(r.out, "status 0\n");
  EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
  EXPECT_EQ(dir.Status("out.nv21").st_mode & 07777, 0600u);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
}

TEST(ZvrotateCommit, ALeftoverIsRemovedButAnotherRunsNewEmptyFileIsNot) {
  // A run's temporary file is empty for the instant between its creation
  // and its lock: another run looking for leftovers then leaves it.
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write(".out.nv21.tmpAbCdE1", {});
  dir.Write(".out.nv21.oldAbCdE2", Bytes("a killed run's copy"));
  dir.Write(".out.nv21.tmpAbCdE3", Bytes("a killed run's frames"));
  dir.Write(".out.nv21.tmpAbCdE4.more", Bytes("not one of its names"));
  const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21", ".out.nv21.tmpAbCdE1",
                                                ".out.nv21.tmpAbCdE4.more"}));
}

TEST(ZvrotateCommit, ALeftoverNameThatIsNoRegularFileOfTheUsersIsNeverOpened) {
  // Anyone may make a name that looks like a leftover beside a shared
  // target. Opening it is already an act: it wakes whoever waits to write
  // into a FIFO, and a device acts on its open and close (a tape rewinds).
  // The kernel reports every open of the watched file.
  const uid_t me = geteuid();
  const struct {
    const char *what;
    const char *setup;    // run in the scratch folder
    const char *watched;  // the file whose opens are counted
    bool asRoot;
  } kCases[] = {
      {"the user's own FIFO", "mkfifo .out.nv21.tmpAbCdE1", ".out.nv21.tmpAbCdE1", false},
      {"a link to the user's FIFO", "mkfifo fifo && ln -s fifo .out.nv21.oldAbCdE1", "fifo", false},
      {"another user's FIFO", "mkfifo .out.nv21.tmpAbCdE1 && chown 65533 .out.nv21.tmpAbCdE1",
       ".out.nv21.tmpAbCdE1", true},
      {"another user's file", "echo theirs > .out.nv21.oldAbCdE1 && chown 65533 .out.nv21.old*",
       ".out.nv21.oldAbCdE1", true},
      {"a second name of the user's device", "ln null .out.nv21.tmpAbCdE1", "null", true},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.asRoot && me != 0) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    // A node of the machine's null device, made here.
    if (std::string(c.setup).find("null") != std::string::npos && !dir.MakeDevice("null")) {
      ++skipped;
      continue;
    }
    ASSERT_EQ(dir.Run(c.setup).status, 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.File(c.watched).c_str(), IN_OPEN), 0);
    const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21");
    EXPECT_EQ(r.status, 0) << r.err;
    char events[4096];
    const ssize_t n = read(watch, events, sizeof events);
    EXPECT_TRUE(n < 0 && errno == EAGAIN) << "opened " << c.watched;
    close(watch);
    EXPECT_NE(dir.Status(c.watched).st_mode, 0u);  // stat(), as an open would wake a FIFO
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need another user's file or a device";
}

TEST(ZvrotateCommit, RemovesOnlyLeftoverNamesTheToolCouldHaveDrawn) {
  // The user's own files whose names only look like leftovers, of the
  // right length but with what no drawn name holds after "tmp" or "old":
  // a backup kept by hand is the user's data, not a killed run's.
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  const std::set<std::string> kept = {".out.nv21.old.saved", ".out.nv21.tmp.draft",
                                      ".out.nv21.old-copy1", ".out.nv21.old~~~~~~"};
  for (const std::string &name : kept) dir.Write(name, Bytes("kept by hand"));
  dir.Write(".out.nv21.oldAbCdE2", Bytes("a killed run's copy"));
  const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> names = kept;
  names.insert({"in.yuv", "out.nv21"});
  EXPECT_EQ(dir.Names(), names);
}

TEST(ZvrotateCommit, ATemporaryNameTakenByAHardLinkIsNeverWrittenThrough) {
  // Another user who knows the next temporary name (here: a run with the
  // same random numbers showed it) puts a hard link of a third file there;
  // the tool must make a new file, not open the one it finds.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give the third file to another user";
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("victim", Bytes("mine"));
  ASSERT_EQ(chown(dir.File("victim").c_str(), kOtherUser, kOtherUser), 0);
  const StallFifos fifos(dir);
  ASSERT_TRUE(fifos.made());
  const std::string random = " ZVROTATE_RANDOM=7";
  RunWithFaults(dir, "fsync:.out.nv21.tmp:STALL" + random,
                "-s 4x2 -l i420 -a 90 in.yuv out.nv21 2>/dev/null & tool=$!; timeout 20 cat '" +
                    fifos.gate() +
                    ".reached'; ls -A | grep '^\\.out\\.nv21\\.tmp' > name; kill -KILL $tool; "
                    "wait $tool; rm -f \"$(cat name)\"");
  const std::string name = Text(dir.Read("name"));
  ASSERT_EQ(name.rfind(".out.nv21.tmp", 0), 0u) << name;
  ASSERT_EQ(dir.Run("ln victim \"$(cat name)\" && rm name").status, 0);
  const RunResult r = RunWithFaults(dir, random, "-s 4x2 -l i420 -a 90 in.yuv out.nv21");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
  EXPECT_EQ(Text(dir.Read("victim")), "mine");
}

}  // namespace
