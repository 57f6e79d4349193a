// zvrotate against another local user: every folder of the output's path
// under the shared-folder link rule, another user's file in a shared folder,
// the file checked being the file written, descriptors named as paths,
// set-id bits and ACLs of replaced files, a folder's default ACL, backup
// names, a file system without hard links and the signals that end a run. As root
// the other users are plain ids, given to files and links by lchown or
// running a copy of the tool by setpriv; an ordinary user runs the cases
// it can and says which it skips.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

constexpr uid_t kOther = 65533;  // the attacker's id where root plays them
constexpr uid_t kVictim = 65532;
constexpr gid_t kProject = 65530;

std::string Text(const std::vector<uint8_t> &bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(ZvrotateOutputPath, FollowsNoOtherUsersLinkAtAnyFolderOfThePath) {
  // A link planted in a shared sticky folder as one of the output's folders
  // would make the tool write into the victim's own folder, "home".
  const uid_t me = geteuid();
  const struct {
    const char *what;
    const char *setup;  // run in the scratch folder
    const char *link;   // the link given to `owner`
    uid_t owner;
    const char *output;
    const char *refused;  // the link and folder the message names; nullptr: followed
  } kCases[] = {
      {"another user's link as a folder", "ln -s ../home shared/work", "shared/work", kOther,
       "shared/work/out.nv21",
       "shared/work is a link of another user (uid 65533) in the shared "
       "folder shared"},
      {"another user's link above a folder", "ln -s .. shared/up", "shared/up", kOther,
       "shared/up/home/out.nv21",
       "shared/up is a link of another user (uid 65533) in the shared "
       "folder shared"},
      {"reached through the user's own link", "ln -s ../home shared/work && ln -s shared/work my",
       "shared/work", kOther, "my/out.nv21",
       "shared/work is a link of another user (uid 65533) in the shared folder shared"},
      {"the user's own link as a folder", "ln -s ../home shared/mine", "shared/mine", me,
       "shared/mine/out.nv21", nullptr},
      {"another user's link outside a shared folder", "ln -s ../home open/work", "open/work",
       kOther, "open/work/out.nv21", nullptr},
      // A team's sticky folder: a member's link would send root's frames
      // wherever that member chose, as a file planted there would.
      {"another user's link as a folder in a group's sticky folder", "ln -s ../home team/work",
       "team/work", kOther, "team/work/out.nv21",
       "team/work is a link of another user (uid 65533) in the shared folder team"},
      {"another user's link to the file in a group's sticky folder",
       "ln -s ../home/out.nv21 team/out", "team/out", kOther, "team/out",
       "team/out is a link of another user (uid 65533) in the shared folder team"},
      {"the user's own link in a group's sticky folder", "ln -s ../home team/mine", "team/mine", me,
       "team/mine/out.nv21", nullptr},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.owner != me && me != 0) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    ASSERT_EQ(dir.Run("mkdir home shared open team && echo mine > home/out.nv21 && "
                      "chmod 0777 open && chmod 1777 shared && chmod 1770 team && " +
                      std::string(c.setup))
                  .status,
              0);
    ASSERT_EQ(lchown(dir.File(c.link).c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    const RunResult r = dir.Run(std::string("zvrotate -s 4x2 -l i420 -a 90 in.yuv ") + c.output);
    if (c.refused == nullptr) {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dir.Read("home/out.nv21").size(), 12u);
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, std::string("zvrotate: cannot write ") + c.output + ": " + c.refused +
                           "; not following it\n");
      EXPECT_EQ(Text(dir.Read("home/out.nv21")), "mine\n");
    }
    EXPECT_EQ(ScratchDir::Listing(dir.File("home")), std::set<std::string>{"out.nv21"});
  }
  if (skipped > 0) {
    GTEST_SKIP() << skipped << " cases need another user's link, which only root can make";
  }
}

// Makes a UNIX socket file at `path`, as a server of another user would.
void MakeSocketFile(const std::string &path) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  struct sockaddr_un a = {};
  a.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof a.sun_path);
  path.copy(a.sun_path, path.size());
  ASSERT_EQ(bind(s, reinterpret_cast<struct sockaddr *>(&a), sizeof a), 0);
  close(s);
}

TEST(ZvrotateOutputPath, WritesADirectTargetOnlyIfItIsStillTheFileItChecked) {
  // A FIFO or a socket is written in place; between the check and the
  // open, its owner puts a link to the victim's file in its place. The
  // tool stops at the open until the swap is done.
  // The swap is a link, which the open does not follow, or a second name of
  // the victim's file, which only the check after the open tells apart.
  for (const char *swap : {"ln -s victim.nv21 swap", "ln victim.nv21 swap"})
    for (const char *kind : {"fifo", "socket"}) {
      SCOPED_TRACE(std::string(kind) + ", " + swap);
      ScratchDir dir;
      dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
      dir.Write("victim.nv21", Bytes("mine"));
      if (std::string(kind) == "fifo") {
        ASSERT_EQ(mkfifo(dir.File("out.nv21").c_str(), 0666), 0);
      } else {
        MakeSocketFile(dir.File("out.nv21"));
      }
      const StallFifos fifos(dir);
      ASSERT_TRUE(fifos.made());
      const std::string &gate = fifos.gate();
      const RunResult r = RunWithFaults(
          dir, "openw:out.nv21:STALL",
          "-s 4x2 -l i420 -a 0 in.yuv out.nv21 & tool=$!; timeout 20 cat '" + gate + ".reached'; " +
              swap + " && mv -T swap out.nv21; : > '" + gate + ".go'; wait $tool; echo status $?");
      EXPECT_EQ(r.out, "status 2\n");
      EXPECT_EQ(r.err, "zvrotate: cannot write out.nv21: it was replaced after it was checked\n");
      EXPECT_EQ(Text(dir.Read("victim.nv21")), "mine");
    }
}

TEST(ZvrotateOutputPath, ReplacesARegularTargetOnlyIfItIsStillTheFileItChecked) {
  // An existing file is checked, then opened to be kept (its mode and ACL
  // come from it); between the two, a second name of the victim's file or
  // a device takes its place. The tool stops at that open until the swap
  // is done, and must not take the new file for the one it checked.
  const struct {
    const char *what;
    const char *swap;  // makes "swap", which then replaces out.nv21
    bool device;       // needs a device node "null" of root's
  } kCases[] = {
      {"a link", "ln -s victim.nv21 swap", false},
      {"a second name of another file", "ln victim.nv21 swap", false},
      {"a device", "ln null swap", true},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.device && (geteuid() != 0 || !dir.MakeDevice("null"))) {
      ++skipped;
      continue;
    }
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("victim.nv21", Bytes("mine"));
    dir.Write("out.nv21", Bytes("old output"));
    const StallFifos fifos(dir);
    ASSERT_TRUE(fifos.made());
    const std::string &gate = fifos.gate();
    const RunResult r = RunWithFaults(
        dir, "openw:out.nv21:STALL:once",
        "-s 4x2 -l i420 -a 0 in.yuv out.nv21 & tool=$!; timeout 20 cat '" + gate + ".reached'; " +
            c.swap + " && mv -T swap out.nv21; : > '" + gate + ".go'; wait $tool; echo status $?");
    EXPECT_EQ(r.out, "status 2\n");
    EXPECT_EQ(r.err, "zvrotate: cannot write out.nv21: it was replaced after it was checked\n");
    EXPECT_EQ(Text(dir.Read("victim.nv21")), "mine");
    const struct stat s = dir.Status("out.nv21");
    EXPECT_EQ(c.device ? S_ISCHR(s.st_mode) : s.st_size == 4, true) << "the swap was replaced";
    std::set<std::string> names = {"in.yuv", "victim.nv21", "out.nv21"};
    if (c.device) names.insert("null");
    EXPECT_EQ(dir.Names(), names);  // no temporary file left
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need root's device node";
}

TEST(ZvrotateOutputPath, AFifoOutputWaitsForItsReader) {
  // The reader comes only once the tool waits in its open (its wait
  // channel says so) or has already given up.
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 91)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  const RunResult r = dir.Run(
      "mkfifo fifo && { " ZVROTATE_COMMAND
      " -s 4x2 -l i420 -a 90 in.yuv fifo & tool=$!; i=0; until grep -q wait_for_partner "
      "/proc/$tool/wchan 2>/dev/null || ! kill -0 $tool 2>/dev/null || [ $i -ge 400 ]; do sleep "
      "0.05; i=$((i + 1)); done; ! kill -0 $tool 2>/dev/null || timeout 20 cat fifo > got.nv21; "
      "wait $tool; }");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("got.nv21"), ExpectedNv21(frames, 90));
}

TEST(ZvrotateOutputPath, WritesADescriptorNamedAsAPathThroughIt) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 92)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  const std::string want = Text(ExpectedNv21(frames, 90));
  if (!dir.MakeDevice("null")) GTEST_SKIP() << "no device node can be made in " << dir.path();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string socket = std::to_string(pair[0]);
  const std::string rotate = "zvrotate -s 4x2 -l i420 -a 90 ";
  const struct {
    const char *what;
    std::string command;
    const char *file;  // what it holds afterwards; nullptr: what the socket carried
    std::string holds;
    bool whole;  // or only begins so
  } kCases[] = {
      {"stdout appending", "printf old > f && " + rotate + "in.yuv /dev/stdout >> f", "f",
       "old" + want, true},
      {"a writer after it", "(" + rotate + "in.yuv /dev/stdout; echo MORE) > f", "f",
       want + "MORE\n", true},
      {"/proc/self/fd/1 appending", "printf old > f && " + rotate + "in.yuv /proc/self/fd/1 >> f",
       "f", "old" + want, true},
      {"stderr appending, the summary after it",
       "printf old > f && " + rotate + "in.yuv /dev/stderr 2>> f", "f", "old" + want, false},
      {"/dev/fd/3 on a deleted file",
       "exec 3> gone && rm gone && " + rotate + "in.yuv /dev/fd/3 && cat /dev/fd/3 > f", "f", want,
       true},
      {"a preview on /dev/fd/4", rotate + "--preview /dev/fd/4 in.yuv null 4> f", "f", "\x89PNG",
       false},
      {"stdout a socket", rotate + "in.yuv /dev/stdout >&" + socket, nullptr, want, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = dir.Run(c.command);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string got;
    if (c.file != nullptr) {
      got = Text(dir.Read(c.file));
    } else {
      char buffer[256];
      const ssize_t n = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.assign(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(c.whole ? got : got.substr(0, c.holds.size()), c.holds);
    const std::set<std::string> names = c.file == nullptr
                                            ? std::set<std::string>{"in.yuv", "null"}
                                            : std::set<std::string>{"in.yuv", "null", "f"};
    EXPECT_EQ(dir.Names(), names);
    dir.Run("rm -f f");
  }
  close(pair[0]);
  close(pair[1]);
}

TEST(ZvrotateOutputPath, ATemporaryFileOnDescriptorOneIsFinishedLikeAnyOther) {
  // With stdout closed and the input on stdin, the temporary output takes
  // descriptor 1: it is still the tool's own file, given its mode,
  // synced, closed and renamed.
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 93)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  const RunResult r = dir.Run("umask 022 && zvrotate -s 4x2 -l i420 -a 90 - out.nv21 < in.yuv >&-");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 90));
  EXPECT_EQ(dir.Status("out.nv21").st_mode & 07777, 0644u);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
  // Replacing a 0644 file under a umask that would make a new one 0600.
  dir.Write("out.nv21", Bytes("old"));
  ASSERT_EQ(chmod(dir.File("out.nv21").c_str(), 0644), 0);
  const RunResult again =
      dir.Run("umask 077 && zvrotate -s 4x2 -l i420 -a 90 - out.nv21 < in.yuv >&-");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 90));
  EXPECT_EQ(dir.Status("out.nv21").st_mode & 07777, 0644u);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
}

TEST(ZvrotateOutputPath, APreviewThatCannotBeWrittenSaysWhy) {
  // A picture larger than a stdio buffer, so that the write fails while
  // the picture is written.
  ScratchDir dir;
  dir.Write("in.yuv", Pack({RandomPicture(128, 128, 94)}, Named("i420", 128, 128)));
  if (!dir.MakeDevice("null") || !dir.MakeDevice("full")) {
    GTEST_SKIP() << "no device node can be made in " << dir.path();
  }
  const RunResult r = dir.Run("zvrotate -s 128x128 -l i420 -a 90 --preview full in.yuv null");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zvrotate: cannot write full: No space left on device\n");
}

// A frame is not a program: a replaced file's set-id bits never come back,
// not even where its owner or group is kept. User B replaces user A's file
// in a folder both may write; B cannot give the new file to A.
TEST(ZvrotateOutputPath, NeverGivesAnOutputASetIdBit) {
#ifdef ZV_CROSS_BUILD
  GTEST_SKIP() << "the cross build's tool runs under an emulator";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
  if (system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
  const struct {
    const char *what;
    mode_t folderMode;
    gid_t fileGroup;
    const char *groups;  // B's
    mode_t mode;
    gid_t group;  // of the new file
  } kCases[] = {
      {"B in the file's group, a set-gid folder", 02775, kProject, "65530", 0777, kProject},
      {"B in the file's group, a plain folder", 0775, kProject, "65530", 0777, kProject},
      {"B not in the file's group", 0777, kOther, "", 0777, kVictim},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string b = ToolAsUser(dir, kVictim, kVictim, c.groups);
    ASSERT_FALSE(b.empty());
    dir.Write("upload.yuv", std::vector<uint8_t>(48, 0x90));  // 16x2 NV21, A's program
    ASSERT_EQ(chmod(dir.File("upload.yuv").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.File("project").c_str(), 0700), 0);
    ASSERT_EQ(chown(dir.File("project").c_str(), kOther, kProject), 0);
    ASSERT_EQ(chmod(dir.File("project").c_str(), c.folderMode), 0);
    dir.Write("project/result.nv21", Bytes("A's"));
    ASSERT_EQ(chown(dir.File("project/result.nv21").c_str(), kOther, c.fileGroup), 0);
    ASSERT_EQ(chmod(dir.File("project/result.nv21").c_str(), 06777), 0);
    const RunResult r = dir.Run(b + "-s 16x2 -l nv21 -a 0 upload.yuv project/result.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    const struct stat s = dir.Status("project/result.nv21");
    EXPECT_EQ(s.st_uid, kVictim);
    EXPECT_EQ(s.st_gid, c.group);
    EXPECT_EQ(s.st_mode & 07777, c.mode);
    EXPECT_EQ(dir.Read("project/result.nv21").size(), 48u);
  }
}

// Written where it is, through a descriptor: root may write into a set-id
// program and the kernel keeps its bits (a writer with CAP_FSETID keeps
// them), so the tool drops them itself before the first byte.
TEST(ZvrotateOutputPath, DropsTheSetIdBitsOfAFileWrittenThroughADescriptor) {
  // The holder inherits descriptor 5 from the shell, which then closes its own.
  const std::string rotate = "zvrotate -s 4x2 -l nv21 -a 0 in.yuv ";
  const struct {
    const char *what;
    std::string command;
  } kCases[] = {
      {"/dev/fd/3", rotate + "/dev/fd/3 3<>prog"},
      {"/proc/self/fd/3", rotate + "/proc/self/fd/3 3<>prog"},
      {"stdout", rotate + "- >prog"},
      {"another process's descriptor of it", "exec 5<prog; sleep 30 & pid=$!; exec 5<&-; " +
                                                 rotate +
                                                 "/proc/$pid/fd/5; s=$?; kill $pid; exit $s"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x90));
    dir.Write("prog", Bytes("#!/bin/sh\nid"));  // a frame's size: written over whole
    ASSERT_EQ(chmod(dir.File("prog").c_str(), 06755), 0);
    const RunResult r = dir.Run(c.command);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("prog"), std::vector<uint8_t>(12, 0x90));
    EXPECT_EQ(dir.Status("prog").st_mode & 07777, 0755u);
  }
}

TEST(ZvrotateOutputPath, ReplacesNoOtherUsersFileOrFifoInASharedFolder) {
  // A name planted in a shared sticky folder: a file would keep its planter
  // as owner where the user may give it (root may), a FIFO would hand them
  // the frames. The folder's owner and the user themselves are trusted.
  const uid_t me = geteuid();
  const struct {
    const char *what;
    const char *folder;  // "shared" (1777, the user's) or "open" (0777)
    uid_t folderOwner;
    bool fifo;
    uid_t owner;
    bool refused;
  } kCases[] = {
      {"another user's file", "shared", me, false, kOther, true},
      {"another user's FIFO", "shared", me, true, kOther, true},
      {"the folder owner's file", "shared", kOther, false, kOther, false},
      {"the user's own file", "shared", kOther, false, me, false},
      {"another user's file outside a shared folder", "open", me, false, kOther, false},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if ((c.owner != me || c.folderOwner != me) && me != 0) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    const std::string folder = c.folder;
    ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.File(folder).c_str(), folder == "shared" ? 01777 : 0777), 0);
    ASSERT_EQ(chown(dir.File(folder).c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    const std::string out = folder + "/out.nv21";
    if (c.fifo) {
      ASSERT_EQ(mkfifo(dir.File(out).c_str(), 0666), 0);
    } else {
      dir.Write(out, Bytes("planted"));
    }
    ASSERT_EQ(chown(dir.File(out).c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    // The shell holds the FIFO's reading end, so a tool that wrote into it
    // would not wait for a reader.
    const RunResult r = dir.Run((c.fifo ? "exec 3<>" + out + " && " : std::string()) +
                                "zvrotate -s 4x2 -l i420 -a 90 in.yuv " + out);
    if (c.refused) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "zvrotate: cannot write " + out + ": " + out +
                           " is a file of another user (uid 65533) in the shared folder " + folder +
                           "; not replacing it\n");
      if (!c.fifo) {
        EXPECT_EQ(Text(dir.Read(out)), "planted");
      }
    } else {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dir.Read(out).size(), 12u);
    }
    EXPECT_EQ(ScratchDir::Listing(dir.File(folder)), std::set<std::string>{"out.nv21"});
  }
  if (skipped > 0)
    GTEST_SKIP() << skipped << " cases need another user's file, which only root can make";
}

// A POSIX access or default ACL as the kernel stores it in its attribute:
// a version, then (tag, permissions, id) entries sorted by tag.
std::vector<uint8_t> AclAttribute(std::initializer_list<std::array<uint32_t, 3>> entries) {
  std::vector<uint8_t> bytes = {2, 0, 0, 0};
  for (const auto &e : entries) {
    const uint8_t entry[8] = {static_cast<uint8_t>(e[0]),       static_cast<uint8_t>(e[0] >> 8),
                              static_cast<uint8_t>(e[1]),       static_cast<uint8_t>(e[1] >> 8),
                              static_cast<uint8_t>(e[2]),       static_cast<uint8_t>(e[2] >> 8),
                              static_cast<uint8_t>(e[2] >> 16), static_cast<uint8_t>(e[2] >> 24)};
    bytes.insert(bytes.end(), entry, entry + 8);
  }
  return bytes;
}

std::vector<uint8_t> Attribute(const std::string &path, const char *name) {
  std::vector<uint8_t> value(256);
  const ssize_t n = getxattr(path.c_str(), name, value.data(), value.size());
  value.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return value;
}

TEST(ZvrotateOutputPath, KeepsAReplacedFilesAclAndGivesANewFileTheFoldersDefault) {
  constexpr uint32_t kAny = 0xffffffff;  // the id of an entry that names nobody
  enum : uint32_t { kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOtherObj = 0x20 };
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  // Group members may read, but one user named in the ACL may not; the
  // mode's group bits show the mask.
  dir.Write("out.nv21", Bytes("old"));
  const std::vector<uint8_t> acl = AclAttribute({{kUserObj, 6, kAny},
                                                 {kUser, 0, kOther},
                                                 {kGroupObj, 4, kAny},
                                                 {kMask, 4, kAny},
                                                 {kOtherObj, 0, kAny}});
  if (setxattr(dir.File("out.nv21").c_str(), "system.posix_acl_access", acl.data(), acl.size(),
               0) != 0) {
    GTEST_SKIP() << "no ACLs on the test's file system: " << strerror(errno);
  }
  ASSERT_EQ(Attribute(dir.File("out.nv21"), "system.posix_acl_access"), acl);
  // A folder whose default ACL keeps its new files from everyone else,
  // whatever the umask.
  ASSERT_EQ(mkdir(dir.File("private").c_str(), 0700), 0);
  const std::vector<uint8_t> closed =
      AclAttribute({{kUserObj, 6, kAny}, {kGroupObj, 0, kAny}, {kOtherObj, 0, kAny}});
  ASSERT_EQ(setxattr(dir.File("private").c_str(), "system.posix_acl_default", closed.data(),
                     closed.size(), 0),
            0);
  const RunResult r = dir.Run(
      "umask 022 && zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21 && "
      "zvrotate -s 4x2 -l i420 -a 90 in.yuv private/new.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 12u);
  EXPECT_EQ(Attribute(dir.File("out.nv21"), "system.posix_acl_access"), acl);
  EXPECT_EQ(dir.Status("out.nv21").st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Status("private/new.nv21").st_mode & 0777, 0600u);
}

TEST(ZvrotateOutputPath, ABackupNameSeenBesideTheTemporaryFileCannotBeTaken) {
  // Another user who sees the temporary file's name in a shared folder makes
  // the name they expect its backup to take, which the user may not remove:
  // on a file system without the exchange, where the old output is copied
  // first.
#ifdef ZV_CROSS_BUILD
  GTEST_SKIP() << "the cross build's tool runs under an emulator";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
  if (system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string b = ToolAsUser(dir, kVictim, kVictim, "");
  ASSERT_FALSE(b.empty());
  // The stall module, where the other user can load it.
  ASSERT_EQ(dir.Run("cp '" ZVROTATE_FAULTS_LIB "' bin/faults.so && chmod a+r bin/faults.so").status,
            0);
  const StallFifos fifos(dir);
  ASSERT_TRUE(fifos.made());
  const std::string &gate = fifos.gate();
  for (const char *end : {".reached", ".go"}) {
    ASSERT_EQ(chown((gate + end).c_str(), kVictim, kVictim), 0);
  }
  const size_t env = b.find(" env ");
  ASSERT_NE(env, std::string::npos);
#ifdef __SANITIZE_ADDRESS__
  // The module comes before AddressSanitizer's runtime, which it also links.
  const std::string sanitizer =
      "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 ";
#else
  const std::string sanitizer;
#endif
  b.insert(env + 5, sanitizer + "LD_PRELOAD=\"$PWD/bin/faults.so\" ZVROTATE_STALL='" + gate +
                        "' ZVROTATE_FAULTS=exchange::EINVAL,create:.out.nv21.old:STALL ");
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  ASSERT_EQ(chmod(dir.File("in.yuv").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0700), 0);
  ASSERT_EQ(chmod(dir.File("shared").c_str(), 01777), 0);
  dir.Write("shared/out.nv21", Bytes("old"));
  ASSERT_EQ(chown(dir.File("shared/out.nv21").c_str(), kVictim, kVictim), 0);
  // A tool that ended before its stall ends the waits for it too.
  const RunResult r =
      dir.Run(b + "-s 4x2 -l i420 -a 90 in.yuv shared/out.nv21 & tool=$!; timeout 30 cat '" + gate +
              ".reached'; for t in shared/.out.nv21.tmp*; do : > \"$t.old\"; "
              "chown 65533 \"$t.old\"; done; timeout 30 sh -c \": > '" +
              gate + ".go'\"; wait $tool; echo status $?");
  EXPECT_EQ(r.out, "status 0\n") << r.err;
  EXPECT_EQ(dir.Read("shared/out.nv21").size(), 12u);
  // Only the planted name is left beside the output.
  EXPECT_EQ(ScratchDir::Listing(dir.File("shared")).size(), 2u);
}

// A small exFAT image through FUSE on a loop device, mounted at mnt in the
// scratch folder while it lives: no exchange, no hard links, no owners, and
// names that fold case.
class ExfatImage {
 public:
  explicit ExfatImage(const ScratchDir &dir) : dir_(dir) {
    if (geteuid() != 0 ||
        system("command -v mkfs.exfat mount.exfat-fuse losetup >/dev/null") != 0) {
      reason_ =
          "the exFAT cases need root, mkfs.exfat (exfatprogs), mount.exfat-fuse "
          "(exfat-fuse) and losetup";
      return;
    }
    const RunResult made = dir.Run(
        "truncate -s 8M img && mkfs.exfat img >/dev/null && mkdir mnt && dev=$(losetup -f "
        "--show img) && { mount.exfat-fuse \"$dev\" mnt 2>/dev/null || { losetup -d \"$dev\"; "
        "exit 1; }; } && printf %s \"$dev\"");
    if (made.status != 0) {
      reason_ = "this machine cannot mount an exFAT image: " + made.err;
      return;
    }
    device_ = made.out;
  }
  ~ExfatImage() {
    if (!device_.empty()) dir_.Run("umount mnt; losetup -d " + device_);
  }
  ExfatImage(const ExfatImage &) = delete;
  ExfatImage &operator=(const ExfatImage &) = delete;
  bool mounted() const { return !device_.empty(); }
  const std::string &reason() const { return reason_; }

 private:
  const ScratchDir &dir_;
  std::string device_;
  std::string reason_;
};

// On a file system without hard links the old target is renamed aside
// before it is replaced, so a failed commit still gives every output back.
TEST(ZvrotateOutputPath, BothOutputsAppearOrNeitherWithoutHardLinks) {
  const struct {
    const char *what;
    const char *faults;
    int status;
    bool replaced;
  } kCases[] = {
      {"the output's rename fails after the preview's", "rename:out.nv21:EACCES:once", 2, false},
      {"both renames succeed", "", 0, true},
  };
  // The files in `sub` of the scratch folder `dir`.
  auto check = [](const ScratchDir &dir, const std::string &sub, const std::string &faults,
                  const auto &c) {
    const std::string at = sub.empty() ? "" : sub + "/";
    dir.Run("printf 'old output' > " + at + "out.nv21 && printf 'old preview' > " + at +
            "p.png && head -c 12 /dev/zero > " + at + "in.yuv");
    const auto before = ScratchDir::Listing(dir.File(sub));
    const RunResult r = RunWithFaults(dir, faults,
                                      "-s 4x2 -l i420 -a 90 --preview " + at + "p.png " + at +
                                          "in.yuv " + at + "out.nv21 2>/dev/null; echo status $?");
    EXPECT_EQ(r.out, "status " + std::to_string(c.status) + "\n");
    const std::string out = Text(dir.Read(at + "out.nv21"));
    const std::string png = Text(dir.Read(at + "p.png"));
    if (c.replaced) {
      EXPECT_EQ(out.size(), 12u);
      EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    } else {
      EXPECT_EQ(out, "old output");
      EXPECT_EQ(png, "old preview");
    }
    EXPECT_EQ(ScratchDir::Listing(dir.File(sub)), before);  // nothing left aside
  };
  // Everywhere: link() failing as it does there.
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    check(dir, "", std::string("link::EPERM") + (c.faults[0] ? "," : "") + c.faults, c);
  }
  // And on a real one: exFAT, through FUSE on a loop device.
  ScratchDir image;
  ExfatImage exfat(image);
  if (!exfat.mounted()) GTEST_SKIP() << exfat.reason() << "; only the fault module's cases ran";
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::string("exFAT: ") + c.what);
    check(image, "mnt", c.faults, c);
  }
}

}  // namespace

namespace {

// Names that someone else chose, in a sticky folder: each refused before
// anything is read, with nothing changed. As root the other users are ids
// given by chown, or the tool runs as another user by setpriv.
TEST(ZvrotateOutputPath, RefusesAPlantedNameBeforeAnythingIsWritten) {
  const uid_t me = geteuid();
  const struct {
    const char *what;
    mode_t folderMode;  // of "shared"
    uid_t folderOwner;
    const char *setup;    // run in the scratch folder; shared/out.nv21 is the target
    uid_t owner;          // of the target
    bool asVictim;        // the tool runs as kVictim
    const char *refused;  // after "cannot write shared/out.nv21: shared/out.nv21 "
    bool rootOnly;        // the setup links a device node "null"
  } kCases[] = {
      {"a hard link to the user's set-uid program", 01777, me,
       "cp in.yuv prog && chmod 4755 prog && ln prog shared/out.nv21", me, false,
       "has 2 links in the shared folder shared; not replacing it", false},
      {"many links to the user's file", 01777, me,
       "echo mine > mine && ln mine shared/out.nv21 && ln mine shared/more", me, false,
       "has 3 links in the shared folder shared; not replacing it", false},
      {"a hard link in a group's sticky folder", 01770, me,
       "echo mine > mine && ln mine shared/out.nv21", me, false,
       "has 2 links in the shared folder shared; not replacing it", false},
      {"another user's file in a group's sticky folder", 01770, me,
       "echo planted > shared/out.nv21", kOther, false,
       "is a file of another user (uid 65533) in the shared folder shared; not replacing it",
       false},
      {"another user's FIFO in a group's sticky folder", 01770, me, "mkfifo shared/out.nv21",
       kOther, false,
       "is a file of another user (uid 65533) in the shared folder shared; not replacing it",
       false},
      {"the folder owner's file, for another user", 01777, kOther,
       "echo theirs > shared/out.nv21 && chmod 0666 shared/out.nv21", kOther, true,
       "is the folder owner's file (uid 65533) in the sticky folder shared, which only they may "
       "replace",
       false},
      // Written where they are, so the owner check passes another user's
      // second name for the user's own FIFO or device, kept elsewhere.
      {"a hard link to the user's FIFO", 01777, me,
       "mkdir priv && mkfifo priv/ctl && ln priv/ctl shared/out.nv21", me, false,
       "has 2 links in the shared folder shared; not writing into it", false},
      {"a hard link to the user's device in a group's sticky folder", 01770, me,
       "ln null shared/out.nv21", me, false,
       "has 2 links in the shared folder shared; not writing into it", true},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    if ((c.owner != me || c.folderOwner != me || c.asVictim || c.rootOnly) && me != 0) {
      ++skipped;
      continue;
    }
#ifdef ZV_CROSS_BUILD
    // The copy for another user runs without the emulator.
    if (c.asVictim) {
      ++skipped;
      continue;
    }
#endif
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    ASSERT_EQ(chmod(dir.File("in.yuv").c_str(), 0644), 0);
    // A node of the machine's null device, made here, so that a tool that
    // wrote into it could reach nothing else.
    if (c.rootOnly && !dir.MakeDevice("null")) {
      ++skipped;
      continue;
    }
    std::string tool = "zvrotate ";
    if (c.asVictim) {
      tool = ToolAsUser(dir, kVictim, kVictim, "");
      ASSERT_FALSE(tool.empty());
    }
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0700), 0);
    ASSERT_EQ(dir.Run(c.setup).status, 0);
    ASSERT_EQ(lchown(dir.File("shared/out.nv21").c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(dir.File("shared").c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), c.folderMode), 0);
    const auto before = dir.Contents();
    const auto names = ScratchDir::Listing(dir.File("shared"));
    const struct stat old = dir.Status("shared/out.nv21");
    // The shell holds a FIFO's reading end, so a tool that wrote into it
    // would not wait for a reader.
    const RunResult r = dir.Run("exec 3<>shared/out.nv21 && " + tool +
                                "-s 4x2 -l i420 -a 0 in.yuv shared/out.nv21");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("zvrotate: cannot write shared/out.nv21: shared/out.nv21 ") +
                         c.refused + "\n");
    EXPECT_EQ(dir.Contents(), before);
    EXPECT_EQ(ScratchDir::Listing(dir.File("shared")), names);
    EXPECT_EQ(dir.Status("shared/out.nv21").st_mode, old.st_mode);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 0700), 0);
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need another user, which only root can play";
}

TEST(ZvrotateOutputPath, GivesAReplacedFileItsOldAclExactlyOrNone) {
  constexpr uint32_t kAny = 0xffffffff;
  enum : uint32_t { kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOtherObj = 0x20 };
  // Over 4 KiB: more than ext4 keeps in one attribute, so made on tmpfs.
  std::vector<uint8_t> large = AclAttribute({{kUserObj, 6, kAny}});
  for (uint32_t id = 1000; id < 1600; ++id) {
    const std::vector<uint8_t> e = AclAttribute({{kUser, 4, id}});
    large.insert(large.end(), e.begin() + 4, e.end());
  }
  const std::vector<uint8_t> rest =
      AclAttribute({{kGroupObj, 4, kAny}, {kMask, 6, kAny}, {kOtherObj, 0, kAny}});
  large.insert(large.end(), rest.begin() + 4, rest.end());
  // The folder's default lets another user read and write what is made in it.
  const std::vector<uint8_t> open = AclAttribute({{kUserObj, 6, kAny},
                                                  {kUser, 6, kOther},
                                                  {kGroupObj, 6, kAny},
                                                  {kMask, 6, kAny},
                                                  {kOtherObj, 0, kAny}});
  const struct {
    const char *what;
    std::vector<uint8_t> acl;  // of the replaced file; empty: none
    mode_t mode;
  } kCases[] = {
      {"none, in a folder whose default names another user", {}, 0660},
      {"one of 600 named users", large, 0660},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("/dev/shm");
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    ASSERT_EQ(mkdir(dir.File("team").c_str(), 0770), 0);
    if (setxattr(dir.File("team").c_str(), "system.posix_acl_default", open.data(), open.size(),
                 0) != 0) {
      GTEST_SKIP() << "no ACLs in /dev/shm: " << strerror(errno);
    }
    dir.Write("team/out.nv21", Bytes("old"));
    ASSERT_EQ(removexattr(dir.File("team/out.nv21").c_str(), "system.posix_acl_access"), 0)
        << "the folder's default gave the test's file an ACL";
    ASSERT_EQ(chmod(dir.File("team/out.nv21").c_str(), c.mode), 0);
    if (!c.acl.empty()) {
      ASSERT_EQ(setxattr(dir.File("team/out.nv21").c_str(), "system.posix_acl_access", c.acl.data(),
                         c.acl.size(), 0),
                0);
    }
    const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv team/out.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("team/out.nv21").size(), 12u);
    std::vector<uint8_t> got(c.acl.size() + 64);
    const ssize_t n = getxattr(dir.File("team/out.nv21").c_str(), "system.posix_acl_access",
                               got.data(), got.size());
    got.resize(n < 0 ? 0 : static_cast<size_t>(n));
    EXPECT_EQ(got, c.acl);
    EXPECT_EQ(dir.Status("team/out.nv21").st_mode & 07777, c.mode);
  }
}

TEST(ZvrotateOutputPath, RefusesAnAppendOnlyFolderBeforeAnythingIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may make a folder append-only";
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  ASSERT_EQ(dir.Run("mkdir log && echo old > log/out.nv21").status, 0);
  if (dir.Run("chattr +a log").status != 0) GTEST_SKIP() << "no chattr +a here";
  for (const char *output : {"log/out.nv21", "log/new.nv21"}) {
    SCOPED_TRACE(output);
    const RunResult r = dir.Run(std::string("zvrotate -s 4x2 -l i420 -a 90 in.yuv ") + output);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("zvrotate: cannot write ") + output +
                         ": the folder log is append-only or immutable, where no file can be "
                         "renamed\n");
    EXPECT_EQ(ScratchDir::Listing(dir.File("log")), std::set<std::string>{"out.nv21"});
    EXPECT_EQ(Text(dir.Read("log/out.nv21")), "old\n");
  }
  dir.Run("chattr -a log");
}

TEST(ZvrotateOutputPath, WritesAnotherProcesssDescriptorThroughIt) {
  // /proc/PID/fd/N of a process that holds a file: the kernel's link is
  // followed, never its text ("/path (deleted)" for a deleted file), and a
  // live file is written where it is, not replaced by a rename.
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 95)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  const std::string want = Text(ExpectedNv21(frames, 90));
  const std::string rotate = "zvrotate -s 4x2 -l i420 -a 90 in.yuv /proc/$pid/fd/5";
  // The holder inherits descriptor 5 from the shell, which then closes its own.
  const struct {
    const char *what;
    std::string command;
    std::set<std::string> names;  // beside in.yuv
  } kCases[] = {
      {"a deleted file",
       "exec 5>gone; sleep 30 & pid=$!; exec 5>&-; rm gone; " + rotate +
           " && cat /proc/$pid/fd/5 > f; s=$?; kill $pid; exit $s",
       {"f"}},
      {"a live file, longer before",
       "echo 'a longer line than the frame' > live; ln live f; exec 5<>live; sleep 30 & pid=$!; "
       "exec 5>&-; " +
           rotate + "; s=$?; kill $pid; rm live; exit $s",
       {"f"}},
      {"a pipe",
       "mkfifo ready; { { sleep 30 & echo $! > ready; } | cat > f & }; read pid < ready; "
       "exec 5>/dev/null; " +
           std::string("zvrotate -s 4x2 -l i420 -a 90 in.yuv /proc/$pid/fd/1") +
           "; s=$?; kill $pid; wait; rm ready; exit $s",
       {"f"}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = dir.Run(c.command);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Text(dir.Read("f")), want);
    std::set<std::string> names = c.names;
    names.insert("in.yuv");
    EXPECT_EQ(dir.Names(), names);
    dir.Run("rm -f f");
  }
}

TEST(ZvrotateOutputPath, OnExfatTwoSpellingsAreOneFileAndAKilledRunLeavesAWholeTarget) {
  ScratchDir image;
  ExfatImage exfat(image);
  if (!exfat.mounted()) GTEST_SKIP() << exfat.reason();
  const std::vector<uint8_t> frame(12, 0x80);
  image.Write("mnt/in.yuv", frame);
  // One name in two spellings: neither exists, so only the temporary files
  // can show that they are one.
  const RunResult r =
      image.Run("zvrotate -s 4x2 -l i420 -a 90 --preview mnt/CLIP.png mnt/in.yuv mnt/clip.PNG");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zvrotate: preview mnt/CLIP.png is the output file mnt/clip.PNG\n");
  EXPECT_EQ(ScratchDir::Listing(image.File("mnt")), std::set<std::string>{"in.yuv"});
  // Killed with the old output copied, and with the new one in place.
  for (const char *step : {"rename:out.nv21:STALL", "unlink:.out.nv21.old:STALL"}) {
    SCOPED_TRACE(step);
    image.Write("mnt/out.nv21", Bytes("old output"));
    const StallFifos fifos(image);
    ASSERT_TRUE(fifos.made());
    const std::string &gate = fifos.gate();
    const RunResult killed = RunWithFaults(
        image, step,
        "-s 4x2 -l i420 -a 90 mnt/in.yuv mnt/out.nv21 2>/dev/null & tool=$!; timeout 20 cat '" +
            gate + ".reached'; kill -KILL $tool; wait $tool; echo status $?");
    EXPECT_EQ(killed.out, "status " + std::to_string(128 + SIGKILL) + "\n");
    const std::vector<uint8_t> out = image.Read("mnt/out.nv21");
    EXPECT_TRUE(out == Bytes("old output") || out == frame) << Text(out);
    EXPECT_GT(ScratchDir::Listing(image.File("mnt")).size(), 2u);
    const RunResult again = image.Run("zvrotate -s 4x2 -l i420 -a 90 mnt/in.yuv mnt/out.nv21");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(image.Read("mnt/out.nv21"), frame);
    EXPECT_EQ(ScratchDir::Listing(image.File("mnt")),
              (std::set<std::string>{"in.yuv", "out.nv21"}));
  }
}

TEST(ZvrotateOutputPath, EachShapeOfAPathIsWrittenOrRefusedAsItSays) {
  // Run in a folder holding in.yuv (one 4x2 frame), the folders t and sub,
  // the file t/reg and the device node zero, whose input never ends.
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 96)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  const std::string want = Text(ExpectedNv21(frames, 90));
  if (!dir.MakeDevice("zero")) GTEST_SKIP() << "no device node can be made in " << dir.path();
  ASSERT_EQ(dir.Run("mkdir t sub && echo reg > t/reg").status, 0);
  const std::string rotate = "zvrotate -s 4x2 -l i420 -a 90 ";
  const struct {
    const char *what;
    std::string command;
    int status;
    std::string err;   // the whole of stderr; "" for a run that succeeds
    const char *file;  // what holds `holds` afterwards, or nullptr
    std::string holds;
  } kCases[] = {
      {"a new name with a trailing slash", rotate + "in.yuv t/new/", 2,
       "zvrotate: cannot write t/new/: No such file or directory\n", nullptr, ""},
      {"a file with a trailing slash", rotate + "in.yuv t/reg/", 2,
       "zvrotate: cannot write t/reg/: Not a directory\n", "t/reg", "reg\n"},
      {"a descriptor that is not open", rotate + "in.yuv /dev/fd/9", 2,
       "zvrotate: cannot write /dev/fd/9: Bad file descriptor\n", nullptr, ""},
      {"a descriptor of three digits, written where it stands",
       // bash: dash takes descriptors up to 9 only.
       "bash -c \"exec 123> f && echo HEAD >&123 && " ZVROTATE_COMMAND
       " -s 4x2 -l i420 -a 90 in.yuv /dev/fd/123 && echo TAIL >&123\"",
       0, "", "f", "HEAD\n" + want + "TAIL\n"},
      {"a descriptor of a folder, and a name in it",
       "exec 5< sub && " + rotate + "in.yuv /dev/fd/5/in.sub", 0, "", "sub/in.sub", want},
      {"descriptor 0, appending", "printf old > f && " + rotate + "in.yuv /dev/fd/0 0>> f", 0, "",
       "f", "old" + want},
      {"/dev/fd/2, the summary after the frames", rotate + "in.yuv /dev/fd/2 2> f", 0, "", "f",
       want + "zvrotate: 1 frame written in "},
      {"a folder as the output, whatever the preview", rotate + "--preview nope/p.png in.yuv sub",
       2, "zvrotate: cannot write sub: Is a directory\n", nullptr, ""},
      {"the root folder, refused before the endless input is read",
       "timeout 20 " ZVROTATE_COMMAND " -s 4x2 -l i420 -a 90 zero /", 2,
       "zvrotate: cannot write /: Is a directory\n", nullptr, ""},
      {"one name in two folders", rotate + "--preview t/p.png in.yuv sub/p.png", 0, "", "sub/p.png",
       want},
      {"a preview that is a hard link of the output",
       "echo old > f && ln f t/p.png && " + rotate +
           "--preview t/p.png in.yuv f; s=$?; rm t/p.png; exit $s",
       2, "zvrotate: preview t/p.png is the output file f\n", "f", "old\n"},
      {"a frame larger than two bands, to a pipe",
       "head -c 3110400 zero > big && zvrotate -s 1920x1080 -l i420 -a 90 big - | wc -c > f; s=$?; "
       "rm big; exit $s",
       0, "", "f", "3110400\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = dir.Run(c.command);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    if (c.file != nullptr) {
      // The summary line ends with its time: only its start is known.
      const std::string got = Text(dir.Read(c.file));
      const bool summary =
          c.holds.size() > 4 && c.holds.compare(c.holds.size() - 4, 4, " in ") == 0;
      EXPECT_EQ(summary ? got.substr(0, c.holds.size()) : got, c.holds);
    }
    dir.Run("rm -f f sub/in.sub sub/p.png t/p.png");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "t", "sub", "zero"}));
    EXPECT_EQ(ScratchDir::Listing(dir.File("t")), std::set<std::string>{"reg"});
    EXPECT_EQ(ScratchDir::Listing(dir.File("sub")), std::set<std::string>{});
    dir.Run("echo reg > t/reg");
  }
}

TEST(ZvrotateOutputPath, NamesThePlantedLinkByTheWholePathItWalked) {
  // Through the root, and through a link whose text starts again at the
  // root: the message names the path as the walk found it.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  ASSERT_EQ(dir.Run("mkdir home shared && chmod 1777 shared && ln -s ../home shared/work && "
                    "ln -s \"$PWD/shared\" abs")
                .status,
            0);
  ASSERT_EQ(lchown(dir.File("shared/work").c_str(), kOther, static_cast<gid_t>(-1)), 0);
  const std::string refused = dir.File("shared/work") +
                              " is a link of another user (uid 65533) in the shared folder " +
                              dir.File("shared") + "; not following it\n";
  for (const std::string &output :
       {dir.File("shared/work/out.nv21"), std::string("abs/work/out.nv21")}) {
    SCOPED_TRACE(output);
    const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv " + output);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zvrotate: cannot write " + output + ": " + refused);
    EXPECT_EQ(ScratchDir::Listing(dir.File("home")), std::set<std::string>{});
  }
}

}  // namespace
