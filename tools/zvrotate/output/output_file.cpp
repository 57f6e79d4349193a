#include "zvrotate/output/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "zvrotate/output/cleanup_signals.h"
#include "zvrotate/output/commit.h"
#include "zvrotate/run/pipe_io.h"
#include "zvrotate/run/tool_error.h"

namespace zvrotate {
namespace {

// A frame is not a program: a regular file written where it is loses its
// set-id bits before the first byte. The kernel drops them on a write only
// for a writer without CAP_FSETID, so root's write would keep them.
void DropSetId(const Target &t, int fd) {
  struct stat s;
  if (fstat(fd, &s) != 0) t.Fail(errno);
  if (!S_ISREG(s.st_mode) || (s.st_mode & (S_ISUID | S_ISGID)) == 0) return;
  if (fchmod(fd, s.st_mode & 01777) != 0) t.Fail(errno);
}

}  // namespace

OutputFile::OutputFile(const std::string &path) {
  t_.name = path == "-" ? "stdout" : path;
  if (path.empty()) throw ToolError("cannot write '': the name is empty");
  if (path == "-") {
    t_.descriptor = STDOUT_FILENO;
    t_.direct = true;
    t_.exists = fstat(t_.descriptor, &t_.status) == 0;
    return;
  }
  ResolveTarget(path, &t_);
  if (t_.descriptor >= 0) {
    if (fstat(t_.descriptor, &t_.status) != 0) t_.Fail(errno);
    if (S_ISDIR(t_.status.st_mode)) t_.Fail(EISDIR);
    t_.direct = true;
    t_.exists = true;
  }
}

OutputFile::~OutputFile() {
  if (!committed_) {
    if (stream_ != nullptr && ownsFd_) {
      fclose(stream_);
    } else if (ownsFd_) {
      close(fd_);
    }
    if (!temp_.empty()) {
      unlinkat(t_.folder, temp_.c_str(), 0);
      ForgetTemp(tempSlot_);
    }
  }
  if (lock_ >= 0) close(lock_);
}

bool OutputFile::SameAs(const OutputFile &other) const {
  if (t_.exists && other.t_.exists) return SameFile(t_.status, other.t_.status);
  return t_.folder >= 0 && other.t_.folder >= 0 &&
         SameFile(t_.folderStatus, other.t_.folderStatus) && t_.base == other.t_.base;
}

bool OutputFile::SameTemporaryAs(const OutputFile &other) const {
  // A file system that folds case (exFAT, FAT, ext4's casefold folders)
  // gives two spellings one file: this temporary file's name spelled as
  // the other's then finds a file. Its inode is not compared, since FUSE
  // may give each spelling a node of its own; the six random letters make
  // the name one that nobody else has.
  if (temp_.empty() || other.temp_.empty() || !SameFile(t_.folderStatus, other.t_.folderStatus)) {
    return false;
  }
  const std::string spelled = HiddenNameAs(temp_, other.t_.base);
  struct stat found;
  return spelled != temp_ &&
         fstatat(other.t_.folder, spelled.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
}

void OutputFile::Open() {
  if (t_.descriptor >= 0) {
    // A descriptor of its own on the same open file: appends stay appends
    // and the offset moves on for whoever writes after us.
    fd_ = fcntl(t_.descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) t_.Fail(errno);
    ownsFd_ = true;
    DropSetId(t_, fd_);
    EnlargePipe(fd_);
    return;
  }
  if (t_.direct) {
    // Blocks until a FIFO has its reader. Not following a link, and
    // written only if it is still the file that was checked.
    const int follow = t_.throughProc ? 0 : O_NOFOLLOW;
    fd_ = openat(t_.folder, t_.base.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | follow);
    if (fd_ < 0 && errno != ELOOP) t_.Fail(errno);
    ownsFd_ = fd_ >= 0;
    struct stat now;
    if (fd_ < 0 || fstat(fd_, &now) != 0 || !SameFile(now, t_.status)) {
      throw ToolError("cannot write " + t_.name + ": it was replaced after it was checked");
    }
    DropSetId(t_, fd_);
    // Written through another process's descriptor, as `>` would write it.
    if (t_.throughProc && S_ISREG(now.st_mode) && ftruncate(fd_, 0) != 0) t_.Fail(errno);
    EnlargePipe(fd_);
    return;
  }
  RemoveLeftovers(t_);
  // Same folder as the target, so the final rename cannot cross file
  // systems; a short, hidden name, whatever the target's length. A new file
  // is made as a plain open would make it (the umask, or the folder's
  // default ACL); one that replaces a file is the user's alone until it has
  // the old file's mode.
  const mode_t mode = t_.exists ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = HiddenName(t_.base, "tmp");
    SignalBlock block;
    fd_ = openat(t_.folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0 && errno == EEXIST) continue;
    if (fd_ < 0) t_.Fail(errno);
    ownsFd_ = true;
    // Held until the run ends, so that no other run takes the temporary
    // file, or the old file once exchanged, for a leftover; at once, as
    // another run may be looking for leftovers now.
    lock_ = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
    if (lock_ >= 0) flock(lock_, LOCK_SH | LOCK_NB);
    if (t_.replaced >= 0) flock(t_.replaced, LOCK_SH | LOCK_NB);
    tempSlot_ = RegisterTemp(t_.folder, name.c_str());
    temp_ = name;
    if (tempSlot_ < 0) t_.Fail(ENAMETOOLONG);
    return;
  }
  t_.Fail(EEXIST);
}

FILE *OutputFile::stream() {
  if (stream_ == nullptr) {
    stream_ = fdopen(fd_, "wb");
    if (stream_ == nullptr) t_.Fail(errno);
  }
  return stream_;
}

void OutputFile::Write(const void *data, size_t size) {
  struct iovec piece = {const_cast<void *>(data), size};
  Write(&piece, 1);
}

void OutputFile::Write(const struct iovec *pieces, int count) {
  // A pipe takes what fits and a signal may cut a write short: go on from
  // where the kernel stopped. The few descriptors of a group are copied to
  // the stack for that (a frame is three), never the bytes.
  constexpr int kGroup = 4;
  for (int first = 0; first < count; first += kGroup) {
    struct iovec rest[kGroup];
    const int n = std::min(kGroup, count - first);
    std::copy(pieces + first, pieces + first + n, rest);
    WriteGroup(rest, n);
  }
}

void OutputFile::WriteGroup(struct iovec *at, int count) {
  struct iovec *const end = at + count;
  for (;;) {
    while (at != end && at->iov_len == 0) ++at;
    if (at == end) break;
    const ssize_t n = writev(fd_, at, static_cast<int>(end - at));
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(fd_, true)) continue;
      t_.Fail(errno);
    }
    if (n == 0) t_.Fail(ENOSPC);
    written_ += n;
    for (size_t done = static_cast<size_t>(n); done > 0;) {
      const size_t step = std::min(done, at->iov_len);
      at->iov_base = static_cast<uint8_t *>(at->iov_base) + step;
      at->iov_len -= step;
      done -= step;
      if (at->iov_len == 0) ++at;
    }
  }
  StartWriteback();
}

void OutputFile::StartWriteback() {
  // Only the temporary file is synced at the end; what is already written
  // starts for the disk now, so that the final fsync waits for the tail.
  if (temp_.empty() || !writeback_ || written_ - writtenBack_ < kWritebackStep) return;
  if (sync_file_range(fd_, writtenBack_, written_ - writtenBack_, SYNC_FILE_RANGE_WRITE) != 0) {
    // A file system without it, or an error that the fsync will report.
    writeback_ = false;
    return;
  }
  writtenBack_ = written_;
}

void OutputFile::WriteAt(const void *data, size_t size, off_t ahead) {
  const uint8_t *at = static_cast<const uint8_t *>(data);
  off_t where = written_ + ahead;
  // A signal may cut a write short: go on from where the kernel stopped.
  while (size > 0) {
    const ssize_t n = pwrite(fd_, at, size, where);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) t_.Fail(errno);
    if (n == 0) t_.Fail(ENOSPC);
    at += n;
    where += n;
    size -= static_cast<size_t>(n);
  }
}

void OutputFile::Advance(off_t bytes) {
  written_ += bytes;
  // Where a later Write() goes on.
  if (lseek(fd_, written_, SEEK_SET) < 0) t_.Fail(errno);
  StartWriteback();
}

void OutputFile::Close() {
  if (stream_ != nullptr && fflush(stream_) != 0) t_.Fail(errno);
  if (!ownsFd_) return;
  if (!temp_.empty()) {
    if (t_.exists) KeepMode(t_, fd_);
    if (fsync(fd_) != 0) t_.Fail(errno);
    if (fstat(fd_, &tempStatus_) != 0) t_.Fail(errno);
  }
  FILE *file = stream_;
  const int fd = fd_;
  stream_ = nullptr;
  fd_ = -1;
  ownsFd_ = false;
  if (file != nullptr ? fclose(file) != 0 : close(fd) != 0) t_.Fail(errno);
}

void OutputFile::CommitTogether(const std::vector<OutputFile *> &files) {
  std::vector<Staged> staged;
  for (OutputFile *f : files) {
    if (!f->temp_.empty()) staged.push_back({&f->t_, f->temp_, f->tempSlot_, f->tempStatus_});
  }
  zvrotate::CommitTogether(staged);
  for (OutputFile *f : files) {
    f->temp_.clear();
    f->committed_ = true;
  }
}

}  // namespace zvrotate
