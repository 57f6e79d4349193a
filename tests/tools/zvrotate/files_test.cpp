// zvrotate and the files it replaces: their modes, owners and links, and
// what it refuses to write.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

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
// A frame is not a program: the set-uid and set-gid bits never come back.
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
    EXPECT_EQ(Octal(dir.Status("old.nv21").st_mode), Octal(mode & 0777));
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
      // A group's sticky folder is shared as well: a member chose the link.
      {"another user's link, folder writable by its group", 01775, me, other, false, false},
      {"another user's link, folder writable by its owner only", 01755, me, other, false, true},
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
  // An owner and a group of different numbers, so that neither stands for the other.
  ASSERT_EQ(chown(dir.File("out.nv21").c_str(), 1234, 5678), 0);
  ASSERT_EQ(dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21").status, 0);
  EXPECT_EQ(dir.Status("out.nv21").st_uid, 1234u);
  EXPECT_EQ(dir.Status("out.nv21").st_gid, 5678u);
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
  ASSERT_EQ(system(("mkdir -m 0700 '" + dir.File("closed") + "'").c_str()), 0);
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
      // Refused as the path is walked, before the preview is looked at.
      {"--preview nope/p.png in.yuv closed/new.nv21",
       "zvrotate: cannot write closed/new.nv21: Permission denied\n"},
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

}  // namespace
