#include "zvrotate/output/commit.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "zvrotate/output/cleanup_signals.h"

namespace zvrotate {
namespace {

// Room in a hidden name for ".", ".tmp", six letters and ".old".
constexpr size_t kHiddenPrefixBytes = NAME_MAX - 16;
constexpr size_t kLetterCount = 6;
constexpr char kAcl[] = "system.posix_acl_access";
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Six random letters, for names nobody can guess.
std::string RandomLetters() {
  uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != sizeof random) {
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    random = static_cast<uint64_t>(now.tv_nsec) * 2654435761u + static_cast<uint64_t>(getpid());
  }
  std::string letters;
  for (size_t i = 0; i < kLetterCount; ++i, random /= sizeof kLetters - 1) {
    letters += kLetters[random % (sizeof kLetters - 1)];
  }
  return letters;
}

// A file system without the step asked of it (FUSE, exFAT, FAT, NFS):
// renameat2() with flags, a second name, a copy in the kernel.
bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}
bool HasNoHardLinks(int error) {
  return Unsupported(error) || error == EPERM || error == EXDEV || error == EMLINK;
}

// The old file's access ACL, whatever its size; empty when it has none.
int OldAcl(int from, std::vector<char> *acl) {
  for (;;) {
    const ssize_t size = fgetxattr(from, kAcl, nullptr, 0);
    if (size < 0) return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    acl->resize(static_cast<size_t>(size));
    const ssize_t got = fgetxattr(from, kAcl, acl->data(), acl->size());
    if (got >= 0) {
      acl->resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;  // ERANGE: grown since the size was asked
  }
}

// The replaced file's (`from`) owner, mode and access ACL for `fd`; 0 or
// an errno.
int CopyMode(int from, int fd) {
  // As the old file is now, not as it was checked: what its owner took
  // from it while the run worked stays taken.
  struct stat old;
  if (fstat(from, &old) != 0) return errno;
  // After the last write: a write by a user without CAP_FSETID clears the
  // set-id bits. The owner first, as a change of owner clears them too.
  // Only root may give a file away; the group may be kept by its members.
  if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The file stays the user's own, as a file they create would.
  }
  std::vector<char> acl;
  if (const int error = OldAcl(from, &acl)) return error;
  // No ACL before, none after: what the folder's default ACL gave the
  // temporary file goes before the mode is set, or the mode's group bits
  // would be its mask and its named users would keep their rights.
  if (acl.empty() && fremovexattr(fd, kAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return errno;
  }
  // A frame is not a program: never a set-uid or set-gid bit, whoever
  // owned the old file.
  if (fchmod(fd, old.st_mode & 01777) != 0) return errno;
  // An ACL last: its mask is the mode's group bits, which the mode alone
  // would widen to the old mask for every member of the group.
  if (!acl.empty() && fsetxattr(fd, kAcl, acl.data(), acl.size(), 0) != 0) return errno;
  return 0;
}

// The old contents into `to`: in the kernel where it can, read and written
// where it cannot.
int CopyContents(int from, int to) {
  off_t in = 0, out = 0;
  for (bool kernel = true;;) {
    ssize_t n = -1;
    if (kernel) {
      n = copy_file_range(from, &in, to, &out, size_t{1} << 30, 0);
      if (n < 0 && (Unsupported(errno) || errno == EXDEV)) {
        kernel = false;
        continue;
      }
    } else {
      char buffer[1 << 16];
      n = pread(from, buffer, sizeof buffer, in);
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t w = pwrite(to, buffer + done, static_cast<size_t>(n - done), out);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : ENOSPC;
        done += w;
        out += w;
      }
      if (n > 0) in += n;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
  }
}

// How one output became its target, and what undoes it.
enum class How { kNew, kExchanged, kCopied };
struct Done {
  const Staged *staged;
  How how;
  std::string backup;  // kCopied: the old contents, copied
  int backupFd = -1;
};

// A target that did not exist: the temporary file takes its name only if
// nobody has taken it since it was checked.
// A regular file of the user's own with one name, made at the target since
// the check (another run's on the same output), is exchanged with as an
// old target is, and so gives the temporary file its mode and ACL first;
// anything else was chosen by someone else.
int ReplaceMadeSinceCheck(const Target &t, const Staged &staged) {
  const int found =
      openat(t.folder, t.base.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (found < 0) return EEXIST;
  struct stat s;
  int error =
      fstat(found, &s) != 0 || !S_ISREG(s.st_mode) || s.st_uid != geteuid() || s.st_nlink != 1
          ? EEXIST
          : 0;
  if (error == 0) {
    const int temp = openat(t.folder, staged.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat own;
    error = temp < 0 || fstat(temp, &own) != 0 ? errno
            : !SameFile(own, staged.file)      ? ESTALE
                                               : CopyMode(found, temp);
    if (temp >= 0) close(temp);
  }
  close(found);
  if (error != 0) return error;
  return renameat2(t.folder, staged.temp.c_str(), t.folder, t.base.c_str(), RENAME_EXCHANGE) == 0
             ? 0
             : errno;
}

int PlaceNew(const Target &t, const Staged &staged, Done *d) {
  const std::string &temp = staged.temp;
  d->how = How::kNew;
  if (renameat2(t.folder, temp.c_str(), t.folder, t.base.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) {
    d->how = How::kExchanged;
    return ReplaceMadeSinceCheck(t, staged);
  }
  if (!Unsupported(errno)) return errno;
  if (linkat(t.folder, temp.c_str(), t.folder, t.base.c_str(), 0) == 0) {
    unlinkat(t.folder, temp.c_str(), 0);
    return 0;
  }
  if (!HasNoHardLinks(errno)) return errno;
  // Neither (exFAT, FAT): files there have no owner who could plant one.
  struct stat s;
  if (fstatat(t.folder, t.base.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(t.folder, temp.c_str(), t.folder, t.base.c_str()) == 0 ? 0 : errno;
}

// Where the file system cannot exchange two names: a copy of the old
// contents, with the old mode, on the disk first; then the one rename over
// the target, so that its name always holds a whole file.
int PlaceByCopy(const Target &t, const std::string &temp, Done *d) {
  const int old =
      openat(t.folder, t.base.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (old < 0) return errno;
  struct stat s;
  int error = fstat(old, &s) != 0 ? errno : SameFile(s, t.status) ? 0 : ESTALE;
  for (int attempt = 0; error == 0 && attempt < 100; ++attempt) {
    d->backup = HiddenName(t.base, "old");
    d->backupFd = openat(t.folder, d->backup.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (d->backupFd >= 0 || errno != EEXIST) break;
  }
  if (error == 0 && d->backupFd < 0) error = errno;
  if (error == 0) {
    flock(d->backupFd, LOCK_SH | LOCK_NB);
    error = CopyContents(old, d->backupFd);
  }
  close(old);
  if (error == 0) error = CopyMode(t.replaced, d->backupFd);
  if (error == 0 && fsync(d->backupFd) != 0) error = errno;
  if (error == 0 && renameat(t.folder, temp.c_str(), t.folder, t.base.c_str()) != 0) error = errno;
  if (error != 0 && d->backupFd >= 0) {
    unlinkat(t.folder, d->backup.c_str(), 0);
    close(d->backupFd);
    d->backupFd = -1;
  }
  return error;
}

int Place(const Staged &s, Done *d) {
  const Target &t = *s.target;
  if (!t.exists) {
    return PlaceNew(t, s, d);
  }
  // One step: the old file is then at the temporary name, and the target's
  // name was never free for anyone to take.
  d->how = How::kExchanged;
  if (renameat2(t.folder, s.temp.c_str(), t.folder, t.base.c_str(), RENAME_EXCHANGE) == 0) {
    return 0;
  }
  if (!Unsupported(errno)) return errno;
  d->how = How::kCopied;
  return PlaceByCopy(t, s.temp, d);
}

void Undo(const Done &d) {
  const Target &t = *d.staged->target;
  const char *base = t.base.c_str();
  // Only the file this run put there is taken back: another run of the
  // user's own on the same target may have committed since (its file
  // replaced ours as an old target), and the name is then its to keep.
  struct stat now;
  if (fstatat(t.folder, base, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, d.staged->file)) {
    if (d.how == How::kCopied) unlinkat(t.folder, d.backup.c_str(), 0);
    return;
  }
  switch (d.how) {
    case How::kNew:
      renameat(t.folder, base, t.folder, d.staged->temp.c_str());
      break;
    case How::kExchanged:
      renameat2(t.folder, d.staged->temp.c_str(), t.folder, base, RENAME_EXCHANGE);
      break;
    case How::kCopied:
      renameat(t.folder, d.backup.c_str(), t.folder, base);
      break;
  }
}

// Removes what is left when the target is in place: the old file at the
// temporary name, or the copy of it.
void Finish(Done &d) {
  const Target &t = *d.staged->target;
  if (d.how == How::kExchanged) unlinkat(t.folder, d.staged->temp.c_str(), 0);
  if (d.how == How::kCopied) {
    unlinkat(t.folder, d.backup.c_str(), 0);
    close(d.backupFd);
  }
}

// Whether `name` is one of the hidden names of `base` ("tmp", "old").
bool IsHiddenNameOf(const std::string &name, const std::string &base) {
  const std::string prefix = "." + base.substr(0, kHiddenPrefixBytes) + ".";
  if (name.size() != prefix.size() + 3 + kLetterCount ||
      name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  const std::string kind = name.substr(prefix.size(), 3);
  // Only a name the tool could have drawn: the user's ".out.old.saved" is
  // the user's own backup, not a killed run's.
  return (kind == "tmp" || kind == "old") &&
         name.find_first_not_of(kLetters, prefix.size() + 3) == std::string::npos;
}

}  // namespace

std::string HiddenName(const std::string &base, const char *kind) {
  return "." + base.substr(0, kHiddenPrefixBytes) + "." + kind + RandomLetters();
}

std::string HiddenNameAs(const std::string &name, const std::string &base) {
  return "." + base.substr(0, kHiddenPrefixBytes) + ".tmp" +
         name.substr(name.size() - kLetterCount);
}

void KeepMode(const Target &t, int fd) {
  if (const int error = CopyMode(t.replaced, fd)) t.Fail(error);
}

void CommitTogether(const std::vector<Staged> &files) {
  SignalBlock block;
  std::vector<Done> done;
  for (const Staged &s : files) {
    Done d{&s, How::kNew, {}, -1};
    const int error = Place(s, &d);
    if (error != 0) {
      for (auto it = done.rbegin(); it != done.rend(); ++it) Undo(*it);
      // A copy given back is the target again; kept where that failed.
      for (Done &u : done) {
        if (u.backupFd >= 0) close(u.backupFd);
      }
      s.target->Fail(error);
    }
    done.push_back(d);
  }
  for (Done &d : done) {
    Finish(d);
    ForgetTemp(d.staged->slot);
  }
}

void RemoveLeftovers(const Target &t) {
  // What an earlier run that was killed left beside this target: its
  // temporary file, or the old file or its copy. Only the user's own, and
  // only those no living run holds (each holds a lock on its files).
  const int listing = openat(t.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR *d = fdopendir(listing);
  if (d == nullptr) {
    close(listing);
    return;
  }
  while (const dirent *e = readdir(d)) {
    if (!IsHiddenNameOf(e->d_name, t.base)) continue;
    // Anyone may make such a name: what is not the user's own regular file
    // is never opened, as an open alone wakes a FIFO's writer or moves a
    // device (a tape rewinds when it is closed).
    struct stat seen;
    if (fstatat(t.folder, e->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != geteuid()) {
      continue;
    }
    const int fd =
        openat(t.folder, e->d_name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // An empty file of the last minute may be another run's, made an
    // instant ago and not locked yet; a later run takes it if it stays.
    struct stat s;
    if (fstat(fd, &s) == 0 && SameFile(s, seen) && S_ISREG(s.st_mode) && s.st_uid == geteuid() &&
        !(s.st_size == 0 && time(nullptr) - s.st_mtime < 60) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlinkat(t.folder, e->d_name, 0);
    }
    close(fd);
  }
  closedir(d);
}

}  // namespace zvrotate
