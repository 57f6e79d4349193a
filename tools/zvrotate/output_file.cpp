#include "zvrotate/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "zvrotate/cleanup_signals.h"
#include "zvrotate/pipe_io.h"
#include "zvrotate/tool_error.h"

namespace zvrotate {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit
// Room in a temporary name for ".", ".tmp" and mkstemp's six letters.
constexpr size_t kTempPrefixBytes = NAME_MAX - 16;

void Split(const std::string &path, std::string *dir, std::string *base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *base = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

}  // namespace

OutputFile::OutputFile(const std::string &path)
    : name_(path == "-" ? "stdout" : path), path_(path) {
  if (path == "-") {
    direct_ = true;
    exists_ = fstat(STDOUT_FILENO, &status_) == 0;
    canonical_ = "-";
    return;
  }
  if (path.empty()) throw ToolError("cannot write '': the name is empty");
  // Follow links by hand: realpath() cannot follow one that dangles, and
  // the file it names is the one to create.
  for (int links = 0;; ++links) {
    if (lstat(path_.c_str(), &status_) != 0) {
      if (errno != ENOENT) Fail(errno);
      break;
    }
    if (!S_ISLNK(status_.st_mode)) {
      exists_ = true;
      break;
    }
    if (links == kMaxLinks) Fail(ELOOP);
    RefuseAnotherUsersLink(status_);
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink(path_.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) Fail(errno);
    const std::string to(buffer.data(), static_cast<size_t>(n));
    std::string dir, base;
    Split(path_, &dir, &base);
    const std::string next = to[0] == '/' ? to : dir + "/" + to;
    // A link of /proc/PID/fd (behind /dev/stdout, /dev/fd/N and a process
    // substitution) names an open file, "pipe:[N]" for a pipe, that only
    // the kernel can follow: what it names is written in place.
    struct stat named;
    if (lstat(next.c_str(), &named) != 0 && errno == ENOENT && stat(path_.c_str(), &named) == 0 &&
        !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
      status_ = named;
      exists_ = true;
      break;
    }
    path_ = next;
  }
  if (exists_ && S_ISDIR(status_.st_mode)) Fail(EISDIR);
  if (exists_ && !S_ISREG(status_.st_mode)) direct_ = true;
  if (exists_ && S_ISREG(status_.st_mode)) {
    // Renaming would replace a file that the user may not write.
    const int fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(errno);
    close(fd);
  }
  std::string dir, base;
  Split(path_, &dir, &base);
  // A missing folder is reported as such, also for "missing/." or "new/".
  char *resolved = realpath(dir.c_str(), nullptr);
  if (resolved == nullptr) Fail(errno);
  canonical_ = std::string(resolved) + (strcmp(resolved, "/") == 0 ? "" : "/") + base;
  free(resolved);
  // An existing folder was refused above; this is one that appeared since.
  if (base.empty() || base == "." || base == "..") Fail(EISDIR);
}

void OutputFile::RefuseAnotherUsersLink(const struct stat &link) const {
  // The kernel's rule for links in shared folders (fs.protected_symlinks),
  // kept whatever the machine's setting: in a folder that everyone may
  // write and only owners may delete from (sticky, as /tmp), a link is
  // followed only when it is the user's or the folder owner's. Another
  // user may have planted it to have one of our own files overwritten.
  std::string dir, base;
  Split(path_, &dir, &base);
  struct stat folder;
  if (stat(dir.c_str(), &folder) != 0) Fail(errno);
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (shared && link.st_uid != geteuid() && link.st_uid != folder.st_uid) {
    throw ToolError("cannot write " + name_ + ": " + path_ + " is a link of another user (uid " +
                    std::to_string(link.st_uid) + ") in the shared folder " + dir +
                    "; not following it");
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (stream_ != nullptr && ownsFd_) {
    fclose(stream_);
  } else if (ownsFd_) {
    close(fd_);
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    ForgetTemp(tempSlot_);
  }
}

bool OutputFile::SameAs(const OutputFile &other) const {
  if (exists_ && other.exists_) {
    return status_.st_dev == other.status_.st_dev && status_.st_ino == other.status_.st_ino;
  }
  return canonical_ == other.canonical_;
}

void OutputFile::Open() {
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    EnlargePipe(fd_);
    return;
  }
  if (direct_) {
    fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    ownsFd_ = true;
    EnlargePipe(fd_);
    return;
  }
  // Same folder as the target, so the final rename cannot cross file
  // systems; a short, hidden name, whatever the target's length.
  std::string dir, base;
  Split(path_, &dir, &base);
  std::string pattern = dir + "/." + base.substr(0, kTempPrefixBytes) + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  {
    SignalBlock block;
    fd_ = mkstemp(name.data());
    if (fd_ < 0) Fail(errno);
    ownsFd_ = true;
    tempSlot_ = RegisterTemp(name.data());
    temp_ = name.data();
  }
  if (tempSlot_ < 0) Fail(ENAMETOOLONG);
}

FILE *OutputFile::stream() {
  if (stream_ == nullptr) {
    stream_ = ownsFd_ ? fdopen(fd_, "wb") : stdout;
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
    if (at == end) return;
    const ssize_t n = writev(fd_, at, static_cast<int>(end - at));
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(fd_, true)) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    for (size_t done = static_cast<size_t>(n); done > 0;) {
      const size_t step = std::min(done, at->iov_len);
      at->iov_base = static_cast<uint8_t *>(at->iov_base) + step;
      at->iov_len -= step;
      done -= step;
      if (at->iov_len == 0) ++at;
    }
  }
}

void OutputFile::Close() {
  if (stream_ != nullptr && fflush(stream_) != 0) Fail(errno);
  if (!ownsFd_) return;  // stdout stays open
  if (!temp_.empty()) {
    SetMode(fd_);
    if (fsync(fd_) != 0) Fail(errno);
  }
  FILE *file = stream_;
  const int fd = fd_;
  stream_ = nullptr;
  fd_ = -1;
  ownsFd_ = false;
  if (file != nullptr ? fclose(file) != 0 : close(fd) != 0) Fail(errno);
}

void OutputFile::SetMode(int fd) const {
  // After the last write: a write by a user without CAP_FSETID clears the
  // set-id bits. The owner first, as a change of owner clears them too.
  if (exists_) {
    // Only root may give a file away; the group may be kept by its members.
    if (fchown(fd, status_.st_uid, status_.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), status_.st_gid) != 0) {
      // The file stays the user's own, as a file they create would.
    }
    fchmod(fd, status_.st_mode & 07777);
  } else {
    // mkstemp creates the file 0600; give it the mode a plain open would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
}

void OutputFile::CommitTogether(const std::vector<OutputFile *> &files) {
  SignalBlock block;
  struct Done {
    OutputFile *file;
    std::string backup;  // a second name of the target's old contents
  };
  // Without a backup (a file system without hard links), a target that
  // existed cannot be given back; one that did not is removed again.
  std::vector<Done> done;
  for (OutputFile *f : files) {
    if (f->temp_.empty()) {
      f->committed_ = true;
      continue;
    }
    Done d{f, {}};
    if (f->exists_) {
      d.backup = f->temp_ + ".old";
      if (link(f->path_.c_str(), d.backup.c_str()) != 0) d.backup.clear();
    }
    if (rename(f->temp_.c_str(), f->path_.c_str()) != 0) {
      const int error = errno;
      if (!d.backup.empty()) unlink(d.backup.c_str());
      for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (!it->backup.empty()) {
          rename(it->backup.c_str(), it->file->path_.c_str());
        } else if (!it->file->exists_) {
          unlink(it->file->path_.c_str());
        }
      }
      f->Fail(error);
    }
    ForgetTemp(f->tempSlot_);
    f->temp_.clear();
    done.push_back(d);
  }
  for (Done &d : done) {
    if (!d.backup.empty()) unlink(d.backup.c_str());
    d.file->committed_ = true;
  }
}

void OutputFile::Fail(int error) const {
  throw ToolError("cannot write " + name_ + ": " + strerror(error));
}

}  // namespace zvrotate
