// An output that appears whole or not at all: written to a temporary file
// beside the target and renamed over it by CommitTogether(). Dropped
// without a commit (an error, an exception), the temporary file is removed
// and an existing target keeps its contents; a cleanup signal removes it
// as well.
//
// The path is resolved once, one component at a time from a folder
// descriptor, and every later check, creation and rename goes through that
// descriptor, so nobody can swap a folder or the file between the check and
// the write. A symbolic link, dangling or not, is followed, at any
// component, so the file it names is written and the link stays; but not
// another user's link in a shared sticky folder (as the kernel's
// protected_symlinks rule would not).
//
// A replaced file keeps its mode, its access ACL and, where the user may
// give it, its owner, but never more than that: its set-uid bit only with
// its owner, its set-gid bit only with its group. A new file is made as any
// program's output: 0666 less the umask, or the folder's default ACL. In a
// shared sticky folder, another user's file or FIFO is not written (as the
// kernel's protected_regular and protected_fifos rules would not).
//
// An existing file that the user could not open for writing is refused
// before anything is created. What cannot be replaced by a rename is
// written directly, and whatever was written stays there: stdout ("-") and
// every open descriptor of the process named as a path (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), written through that descriptor, and an
// existing device or pipe (/dev/null, a FIFO), opened without following a
// link and written only if it is still what was checked.
//
// Write() hands its bytes to the kernel at once, in as few calls as it can
// (no stdio buffer between), whatever a pipe takes at a time; a pipe gets
// a larger buffer. While a temporary file is written, the system is asked
// every few megabytes to start writing it to the disk, so that the fsync
// at Close() waits only for the last few.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_FILE_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_FILE_H

#include <stddef.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <string>
#include <vector>

namespace zvrotate {

// How much a temporary file gathers before its writeback is started: large
// enough that the disk gets long runs, small enough that the tail left for
// the fsync is short.
constexpr off_t kWritebackStep = off_t{8} << 20;

class OutputFile {
 public:
  // Finds the target and checks that it can be written; creates nothing.
  // Throws ToolError.
  explicit OutputFile(const std::string &path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  const std::string &name() const { return name_; }
  bool direct() const { return direct_; }
  // Whether the target exists now, and its status (the descriptor's for
  // "-" and the other descriptors).
  bool exists() const { return exists_; }
  const struct stat &status() const { return status_; }
  // True when both name the same file, existing or not.
  bool SameAs(const OutputFile &other) const;

  // Creates the temporary file, or opens the direct target. Throws ToolError.
  void Open();
  // All the pieces, in order, as one gathered write where the kernel takes
  // it whole. Throws ToolError.
  void Write(const struct iovec *pieces, int count);
  void Write(const void *data, size_t size);
  // Whether WriteAt() may be used: a temporary file, which nobody reads
  // before it is whole.
  bool placeable() const { return !temp_.empty() && stream_ == nullptr; }
  // `size` bytes at `ahead` bytes past the end of what is written so far,
  // in any order; Advance() then moves that end past them once every byte
  // before it is written. Throws ToolError.
  void WriteAt(const void *data, size_t size, off_t ahead);
  void Advance(off_t bytes);
  // A stream on the output, for a writer that wants one (the PNG preview);
  // an output written through it is not also given to Write().
  FILE *stream();
  // Everything written reaches the file (and, for a temporary file, the
  // disk); throws ToolError. A direct output is finished with this.
  void Close();

  // Renames the closed temporary files over their targets, all or none:
  // when one rename fails, the targets renamed before it get their old
  // contents back. Throws ToolError.
  static void CommitTogether(const std::vector<OutputFile *> &files);

 private:
  [[noreturn]] void Fail(int error) const;
  // Walks the path from the working or the root folder to the target.
  void Resolve(const std::string &path);
  // The existing non-folder `entry` of `folder` as the target: checked,
  // and a regular file held open.
  void TakeExisting(int folder, const std::string &where, const std::string &entry,
                    const struct stat &s);
  // Keeps a descriptor of `folder`, the target's, and the target's name.
  void KeepFolder(int folder, const std::string &entry);
  // Throws ToolError for the link `base` in `folder` that the user should
  // not follow; `where` names the folder in messages.
  void RefuseAnotherUsersLink(int folder, const std::string &where, const std::string &base,
                              const struct stat &link) const;
  // The same for a file or FIFO `base` in `folder` that the user should not
  // write.
  void RefuseAnotherUsersFile(int folder, const std::string &where, const std::string &base,
                              const struct stat &file) const;
  // Throws ToolError for `entry` ("a link", "a file") when another user put
  // it in a shared folder; `action` is what is not done to it.
  void RefusePlanted(int folder, const std::string &where, const std::string &base,
                     const struct stat &entry, const char *kind, const char *action) const;
  // Write() of a few pieces, whose descriptors it advances as the kernel
  // takes their bytes.
  void WriteGroup(struct iovec *at, int count);
  // Starts the disk writing what a temporary file holds, a step at a time.
  void StartWriteback();
  // The replaced file's owner, mode and access ACL.
  void KeepMode(int fd) const;

  std::string name_;  // as given, for messages
  int folder_ = -1;   // the target's folder (O_PATH), -1 for a descriptor
  struct stat folderStatus_ = {};
  std::string base_;          // the target's name in folder_
  int descriptor_ = -1;       // the process's descriptor that is the target
  bool throughProc_ = false;  // base_ is a link of /proc that only the kernel can follow
  bool direct_ = false;
  bool exists_ = false;
  struct stat status_ = {};
  int replaced_ = -1;  // the regular file replaced, open since its check
  std::string temp_;   // in folder_; empty when written directly
  int tempSlot_ = -1;
  int fd_ = -1;
  bool ownsFd_ = false;     // false for stdout
  FILE *stream_ = nullptr;  // once stream() was asked for: owns fd_
  bool committed_ = false;
  off_t written_ = 0;      // bytes written through fd_
  off_t writtenBack_ = 0;  // of those, the ones whose writeback was started
  bool writeback_ = true;  // until the file system refuses it
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_FILE_H
