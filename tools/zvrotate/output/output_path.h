// Where an output goes, found once: the path is walked one component at a
// time from a folder descriptor, and the folder found, the target's name in
// it and, for an existing regular file, a descriptor of that file are what
// every later check, creation and rename goes through, so nobody can swap
// a folder or the file between the check and the write.
//
// A symbolic link, dangling or not, is followed, at any component, so the
// file it names is written and the link stays; but not another user's link
// in a sticky folder that others may write, a group's included (as the
// kernel's protected_symlinks rule would not follow it in /tmp). There,
// another user's file or FIFO is not written either (as the kernel's
// protected_regular and protected_fifos rules would not). An existing file
// that the user could not open for writing is refused.
//
// Every open descriptor of the process named as a path (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) is the target itself; so is an existing
// device or pipe, written where it is.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_PATH_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_PATH_H

#include <sys/stat.h>

#include <string>

namespace zvrotate {

struct Target {
  Target() = default;
  ~Target();
  Target(const Target &) = delete;
  Target &operator=(const Target &) = delete;

  // "cannot write NAME: " and the error's text. Throws ToolError.
  [[noreturn]] void Fail(int error) const;

  std::string name;  // as given, for messages
  int folder = -1;   // the target's folder (O_PATH), -1 for a descriptor
  struct stat folderStatus = {};
  std::string base;          // the target's name in folder
  int descriptor = -1;       // the process's descriptor that is the target
  bool throughProc = false;  // base is a link of /proc that only the kernel can follow
  bool direct = false;       // written where it is, not by a rename
  bool exists = false;
  struct stat status = {};
  int replaced = -1;  // the regular file replaced, open since its check
};

// Walks `path` from the working or the root folder to the target and
// checks it; creates nothing. Throws ToolError.
void ResolveTarget(const std::string &path, Target *target);

bool SameFile(const struct stat &a, const struct stat &b);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_PATH_H
