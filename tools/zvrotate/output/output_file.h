// An output that appears whole or not at all: written to a temporary file
// beside the target (found once, see output_path.h) and made the target by
// CommitTogether() (see commit.h). Dropped without a commit (an error, an
// exception), the temporary file is removed and an existing target keeps
// its contents; a cleanup signal removes it as well.
//
// What cannot be replaced by a rename is written directly, and whatever was
// written stays there: stdout ("-") and every open descriptor of the
// process named as a path (/dev/stdout, /dev/fd/N, /proc/self/fd/N),
// written through that descriptor, and an existing device or pipe
// (/dev/null, a FIFO), opened without following a link and written only if
// it is still what was checked.
//
// Write() hands its bytes to the kernel at once, in as few calls as it can
// (no stdio buffer between), whatever a pipe takes at a time; a pipe gets
// a larger buffer. While a temporary file is written, the system is asked
// every few megabytes to start writing it to the disk, so that the fsync
// at Close() waits only for the last few.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_FILE_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_FILE_H

#include <stddef.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <string>
#include <vector>

#include "zvrotate/output/output_path.h"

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

  const std::string &name() const { return t_.name; }
  bool direct() const { return t_.direct; }
  // Whether the target exists now, and its status (the descriptor's for
  // "-" and the other descriptors).
  bool exists() const { return t_.exists; }
  const struct stat &status() const { return t_.status; }
  // True when both name the same file, existing or not.
  bool SameAs(const OutputFile &other) const;
  // After Open(): true when the two temporary files are one file, as two
  // spellings of one name are where the file system folds case.
  bool SameTemporaryAs(const OutputFile &other) const;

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

  // Makes the closed temporary files their targets, all or none (see
  // commit.h). Throws ToolError.
  static void CommitTogether(const std::vector<OutputFile *> &files);

 private:
  // Write() of a few pieces, whose descriptors it advances as the kernel
  // takes their bytes.
  void WriteGroup(struct iovec *at, int count);
  // Starts the disk writing what a temporary file holds, a step at a time.
  void StartWriteback();

  Target t_;
  std::string temp_;  // in t_.folder; empty when written directly
  int tempSlot_ = -1;
  struct stat tempStatus_ = {};  // the temporary file's, once closed
  int lock_ = -1;                // the temporary file's, held until the run ends
  int fd_ = -1;
  bool ownsFd_ = false;     // false for stdout
  FILE *stream_ = nullptr;  // once stream() was asked for: owns fd_
  bool committed_ = false;
  off_t written_ = 0;      // bytes written through fd_
  off_t writtenBack_ = 0;  // of those, the ones whose writeback was started
  bool writeback_ = true;  // until the file system refuses it
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_FILE_H
