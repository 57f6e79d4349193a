#include "zvrotate/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "zvrotate/cleanup_signals.h"
#include "zvrotate/pipe_io.h"
#include "zvrotate/tool_error.h"

namespace zvrotate {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit
// Room in a temporary name for ".", ".tmp", six letters and ".old".
constexpr size_t kTempPrefixBytes = NAME_MAX - 16;
constexpr long kProcMagic = 0x9fa0;  // PROC_SUPER_MAGIC

// Closes a descriptor that a failed step leaves behind.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The names between slashes; a path that ends in a slash ends in ".", so
// that it must be a folder.
std::vector<std::string> Components(const std::string &path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < path.size()) {
    const size_t end = std::min(path.find('/', at), path.size());
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  if (path.back() == '/') parts.push_back(".");
  return parts;
}

std::string Join(const std::string &folder, const std::string &name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool SameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder that everyone may write and only owners may delete from (sticky,
// as /tmp), where another user may have planted a name for us.
bool IsSharedFolder(const struct stat &folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// Six random letters, for names nobody can guess.
std::string RandomLetters() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != sizeof random) {
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    random = static_cast<uint64_t>(now.tv_nsec) * 2654435761u + static_cast<uint64_t>(getpid());
  }
  std::string letters;
  for (int i = 0; i < 6; ++i, random /= sizeof kLetters - 1) {
    letters += kLetters[random % (sizeof kLetters - 1)];
  }
  return letters;
}

// A file system that cannot give a file a second name.
bool HasNoHardLinks(int error) {
  return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EMLINK;
}

bool OnProc(int fd) {
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && fs.f_type == kProcMagic;
}

// Whether `folder` lists this process's own descriptors.
bool IsOwnDescriptorFolder(int folder) {
  struct stat s, own;
  if (fstat(folder, &s) != 0) return false;
  for (const char *path : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    if (stat(path, &own) == 0 && SameFile(s, own)) return true;
  }
  return false;
}

// The descriptor a name of a descriptor folder stands for, or -1.
int DescriptorNumber(const std::string &name) {
  if (name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return atoi(name.c_str());
}

std::string ReadLink(int link) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlinkat(link, "", buffer.data(), buffer.size() - 1);
  if (n < 0) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace

OutputFile::OutputFile(const std::string &path) : name_(path == "-" ? "stdout" : path) {
  if (path.empty()) throw ToolError("cannot write '': the name is empty");
  if (path == "-") {
    descriptor_ = STDOUT_FILENO;
    direct_ = true;
    exists_ = fstat(descriptor_, &status_) == 0;
    return;
  }
  Resolve(path);
  if (descriptor_ >= 0) {
    if (fstat(descriptor_, &status_) != 0) Fail(errno);
    if (S_ISDIR(status_.st_mode)) Fail(EISDIR);
    direct_ = true;
    exists_ = true;
  }
}

void OutputFile::Resolve(const std::string &path) {
  const bool absolute = path[0] == '/';
  Fd folder(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) Fail(errno);
  std::string where = absolute ? "/" : "";  // the folder, as messages name it
  std::vector<std::string> rest = Components(path);
  std::reverse(rest.begin(), rest.end());  // the next one last
  for (int links = 0; !rest.empty();) {
    const std::string entry = rest.back();
    rest.pop_back();
    const bool last = rest.empty();
    if (entry == "." || entry == "..") {
      folder.reset(openat(folder.get(), entry.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (folder.get() < 0) Fail(errno);
      where = Join(where, entry);
      if (last) Fail(EISDIR);
      continue;
    }
    // The entry itself, link or not: what is checked below is what is used.
    Fd at(openat(folder.get(), entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat s;
    if (at.get() < 0) {
      if (errno != ENOENT || !last) Fail(errno);
      // Nothing can be made in /proc; there, a missing descriptor is one
      // the process does not have.
      if (OnProc(folder.get())) Fail(IsOwnDescriptorFolder(folder.get()) ? EBADF : ENOENT);
      exists_ = false;
    } else if (fstat(at.get(), &s) != 0) {
      Fail(errno);
    } else if (S_ISLNK(s.st_mode)) {
      if (++links > kMaxLinks) Fail(ELOOP);
      std::string to;
      if (OnProc(at.get())) {
        // A link of /proc names an open file ("pipe:[N]" for a pipe), a
        // process or a folder; only the kernel can follow most of them,
        // and nobody but the kernel makes them.
        if (last && IsOwnDescriptorFolder(folder.get()) && DescriptorNumber(entry) >= 0) {
          descriptor_ = DescriptorNumber(entry);
          return;
        }
        if (!last) {
          folder.reset(openat(folder.get(), entry.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
          if (folder.get() < 0) Fail(errno);
          where = Join(where, entry);
          continue;
        }
        to = ReadLink(at.get());
        if (to.empty() || to[0] != '/') {
          if (fstatat(folder.get(), entry.c_str(), &status_, 0) != 0) Fail(errno);
          if (S_ISDIR(status_.st_mode)) Fail(EISDIR);
          throughProc_ = true;
          exists_ = direct_ = true;
          KeepFolder(folder.get(), entry);
          return;
        }
      } else {
        RefuseAnotherUsersLink(folder.get(), where, entry, s);
        to = ReadLink(at.get());
        if (to.empty()) Fail(errno == 0 ? ENOENT : errno);
      }
      if (to[0] == '/') {
        folder.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) Fail(errno);
        where = "/";
      }
      std::vector<std::string> more = Components(to);
      rest.insert(rest.end(), more.rbegin(), more.rend());
      continue;
    } else if (!last) {
      if (!S_ISDIR(s.st_mode)) Fail(ENOTDIR);
      folder.reset(at.release());
      where = Join(where, entry);
      continue;
    } else {
      TakeExisting(folder.get(), where, entry, s);
    }
    if (entry.size() > NAME_MAX) Fail(ENAMETOOLONG);
    KeepFolder(folder.get(), entry);
    return;
  }
  Fail(EISDIR);  // "/" itself
}

void OutputFile::TakeExisting(int folder, const std::string &where, const std::string &entry,
                              const struct stat &s) {
  if (S_ISDIR(s.st_mode)) Fail(EISDIR);
  RefuseAnotherUsersFile(folder, where, entry, s);
  exists_ = true;
  status_ = s;
  direct_ = !S_ISREG(s.st_mode);
  if (direct_) return;
  // Renaming would replace a file that the user may not write. Kept open:
  // its ACL is copied from it.
  replaced_ =
      openat(folder, entry.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (replaced_ < 0) Fail(errno);
  if (fstat(replaced_, &status_) != 0) Fail(errno);
}

void OutputFile::KeepFolder(int folder, const std::string &entry) {
  // Held for the whole run, so kept off 0, 1 and 2: a closed standard
  // stream's number goes to the file written, as for any program.
  folder_ = fcntl(folder, F_DUPFD_CLOEXEC, 3);
  if (folder_ < 0) Fail(errno);
  base_ = entry;
  if (fstat(folder_, &folderStatus_) != 0) Fail(errno);
}

void OutputFile::RefuseAnotherUsersLink(int folder, const std::string &where,
                                        const std::string &base, const struct stat &link) const {
  // The kernel's rule for links in shared folders (fs.protected_symlinks),
  // kept whatever the machine's setting and at every component of the
  // path: in a folder that everyone may write and only owners may delete
  // from (sticky, as /tmp), a link is followed only when it is the user's
  // or the folder owner's. Another user may have planted it to have one of
  // our own files overwritten.
  RefusePlanted(folder, where, base, link, "a link", "following");
}

void OutputFile::RefuseAnotherUsersFile(int folder, const std::string &where,
                                        const std::string &base, const struct stat &file) const {
  // As the kernel's protected_regular and protected_fifos rules, whatever
  // the machine's setting: a file planted in a shared folder would keep its
  // planter as owner (a replaced file keeps its owner where the user may
  // give it, and root may), so that they could change our output; a FIFO
  // would hand them what we write. Devices and sockets are not planted.
  if (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) {
    RefusePlanted(folder, where, base, file, "a file", "replacing");
  }
}

void OutputFile::RefusePlanted(int folder, const std::string &where, const std::string &base,
                               const struct stat &entry, const char *kind,
                               const char *action) const {
  struct stat f;
  if (fstat(folder, &f) != 0) Fail(errno);
  if (IsSharedFolder(f) && entry.st_uid != geteuid() && entry.st_uid != f.st_uid) {
    throw ToolError("cannot write " + name_ + ": " + Join(where, base) + " is " + kind +
                    " of another user (uid " + std::to_string(entry.st_uid) +
                    ") in the shared folder " + (where.empty() ? "." : where) + "; not " + action +
                    " it");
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
      unlinkat(folder_, temp_.c_str(), 0);
      ForgetTemp(tempSlot_);
    }
  }
  if (replaced_ >= 0) close(replaced_);
  if (folder_ >= 0) close(folder_);
}

bool OutputFile::SameAs(const OutputFile &other) const {
  if (exists_ && other.exists_) return SameFile(status_, other.status_);
  return folder_ >= 0 && other.folder_ >= 0 && SameFile(folderStatus_, other.folderStatus_) &&
         base_ == other.base_;
}

void OutputFile::Open() {
  if (descriptor_ >= 0) {
    // A descriptor of its own on the same open file: appends stay appends
    // and the offset moves on for whoever writes after us.
    fd_ = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) Fail(errno);
    ownsFd_ = true;
    EnlargePipe(fd_);
    return;
  }
  if (direct_) {
    // Blocks until a FIFO has its reader. Not following a link, and
    // written only if it is still the file that was checked.
    const int follow = throughProc_ ? 0 : O_NOFOLLOW;
    fd_ = openat(folder_, base_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | follow);
    if (fd_ < 0 && errno != ELOOP) Fail(errno);
    ownsFd_ = fd_ >= 0;
    struct stat now;
    if (fd_ < 0 || fstat(fd_, &now) != 0 || !SameFile(now, status_)) {
      throw ToolError("cannot write " + name_ + ": it was replaced after it was checked");
    }
    EnlargePipe(fd_);
    return;
  }
  // Same folder as the target, so the final rename cannot cross file
  // systems; a short, hidden name, whatever the target's length. A new file
  // is made as a plain open would make it (the umask, or the folder's
  // default ACL); one that replaces a file is the user's alone until it has
  // the old file's mode.
  const std::string prefix = "." + base_.substr(0, kTempPrefixBytes) + ".tmp";
  const mode_t mode = exists_ ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomLetters();
    SignalBlock block;
    fd_ = openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0 && errno == EEXIST) continue;
    if (fd_ < 0) Fail(errno);
    ownsFd_ = true;
    tempSlot_ = RegisterTemp(folder_, name.c_str());
    temp_ = name;
    if (tempSlot_ < 0) Fail(ENAMETOOLONG);
    return;
  }
  Fail(EEXIST);
}

FILE *OutputFile::stream() {
  if (stream_ == nullptr) {
    stream_ = fdopen(fd_, "wb");
    if (stream_ == nullptr) Fail(errno);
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
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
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
    if (n < 0) Fail(errno);
    if (n == 0) Fail(ENOSPC);
    at += n;
    where += n;
    size -= static_cast<size_t>(n);
  }
}

void OutputFile::Advance(off_t bytes) {
  written_ += bytes;
  // Where a later Write() goes on.
  if (lseek(fd_, written_, SEEK_SET) < 0) Fail(errno);
  StartWriteback();
}

void OutputFile::Close() {
  if (stream_ != nullptr && fflush(stream_) != 0) Fail(errno);
  if (!ownsFd_) return;
  if (!temp_.empty()) {
    if (exists_) KeepMode(fd_);
    if (fsync(fd_) != 0) Fail(errno);
  }
  FILE *file = stream_;
  const int fd = fd_;
  stream_ = nullptr;
  fd_ = -1;
  ownsFd_ = false;
  if (file != nullptr ? fclose(file) != 0 : close(fd) != 0) Fail(errno);
}

void OutputFile::KeepMode(int fd) const {
  // After the last write: a write by a user without CAP_FSETID clears the
  // set-id bits. The owner first, as a change of owner clears them too.
  // Only root may give a file away; the group may be kept by its members.
  if (fchown(fd, status_.st_uid, status_.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), status_.st_gid) != 0) {
    // The file stays the user's own, as a file they create would.
  }
  // A set-id bit acts for the file's owner or group: it stays only where
  // they did, as cp -p keeps it, or the user's file would run as the user.
  struct stat now;
  mode_t mode = status_.st_mode & 07777;
  if (fstat(fd, &now) != 0) now.st_uid = now.st_gid = static_cast<uid_t>(-1);
  if (now.st_uid != status_.st_uid) mode &= ~S_ISUID;
  if (now.st_gid != status_.st_gid) mode &= ~S_ISGID;
  if (fchmod(fd, mode) != 0) Fail(errno);
  // The ACL last: its mask is the mode's group bits, which the mode alone
  // would widen to the old mask for every member of the group.
  char acl[4096];
  const ssize_t size = fgetxattr(replaced_, "system.posix_acl_access", acl, sizeof acl);
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) Fail(errno);
  if (size > 0 &&
      fsetxattr(fd, "system.posix_acl_access", acl, static_cast<size_t>(size), 0) != 0) {
    Fail(errno);
  }
}

void OutputFile::CommitTogether(const std::vector<OutputFile *> &files) {
  SignalBlock block;
  struct Done {
    OutputFile *file;
    std::string backup;  // the target's old contents under a second name
  };
  // A target that existed gets a second name before it is replaced: a hard
  // link, or, where the file system has none, the target itself renamed
  // aside. A failed rename then gives every target back its old contents;
  // one that did not exist is removed again.
  std::vector<Done> done;
  auto undo = [&done]() {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      OutputFile &f = *it->file;
      if (!it->backup.empty()) {
        renameat(f.folder_, it->backup.c_str(), f.folder_, f.base_.c_str());
      } else if (!f.exists_) {
        unlinkat(f.folder_, f.base_.c_str(), 0);
      }
    }
  };
  for (OutputFile *f : files) {
    if (f->temp_.empty()) {
      f->committed_ = true;
      continue;
    }
    Done d{f, {}};
    bool aside = false;
    if (f->exists_) {
      // A name of its own, so that nobody who saw the temporary file's name
      // can have taken it.
      const std::string prefix = "." + f->base_.substr(0, kTempPrefixBytes) + ".old";
      int error = EEXIST;
      for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        d.backup = prefix + RandomLetters();
        error =
            linkat(f->folder_, f->base_.c_str(), f->folder_, d.backup.c_str(), 0) == 0 ? 0 : errno;
      }
      if (error != 0 && HasNoHardLinks(error)) {
        aside = true;
        error =
            renameat(f->folder_, f->base_.c_str(), f->folder_, d.backup.c_str()) == 0 ? 0 : errno;
      }
      if (error != 0) {
        undo();
        f->Fail(error);
      }
    }
    if (renameat(f->folder_, f->temp_.c_str(), f->folder_, f->base_.c_str()) != 0) {
      const int error = errno;
      if (aside) {
        renameat(f->folder_, d.backup.c_str(), f->folder_, f->base_.c_str());
      } else if (!d.backup.empty()) {
        unlinkat(f->folder_, d.backup.c_str(), 0);
      }
      undo();
      f->Fail(error);
    }
    ForgetTemp(f->tempSlot_);
    f->temp_.clear();
    done.push_back(d);
  }
  for (Done &d : done) {
    if (!d.backup.empty()) unlinkat(d.file->folder_, d.backup.c_str(), 0);
    d.file->committed_ = true;
  }
}

void OutputFile::Fail(int error) const {
  throw ToolError("cannot write " + name_ + ": " + strerror(error));
}

}  // namespace zvrotate
