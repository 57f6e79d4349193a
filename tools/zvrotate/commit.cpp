#include "zvrotate/commit.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include "zvrotate/cleanup_signals.h"

namespace zvrotate {
namespace {

// Room in a hidden name for ".", ".tmp", six letters and ".old".
constexpr size_t kHiddenPrefixBytes = NAME_MAX - 16;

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

}  // namespace

std::string HiddenName(const std::string &base, const char *kind) {
  return "." + base.substr(0, kHiddenPrefixBytes) + "." + kind + RandomLetters();
}

void KeepMode(const Target &t, int fd) {
  const struct stat &old = t.status;
  // After the last write: a write by a user without CAP_FSETID clears the
  // set-id bits. The owner first, as a change of owner clears them too.
  // Only root may give a file away; the group may be kept by its members.
  if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The file stays the user's own, as a file they create would.
  }
  // A set-id bit acts for the file's owner or group: it stays only where
  // they did, as cp -p keeps it, or the user's file would run as the user.
  struct stat now;
  mode_t mode = old.st_mode & 07777;
  if (fstat(fd, &now) != 0) now.st_uid = now.st_gid = static_cast<uid_t>(-1);
  if (now.st_uid != old.st_uid) mode &= ~S_ISUID;
  if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
  if (fchmod(fd, mode) != 0) t.Fail(errno);
  // The ACL last: its mask is the mode's group bits, which the mode alone
  // would widen to the old mask for every member of the group.
  char acl[4096];
  const ssize_t size = fgetxattr(t.replaced, "system.posix_acl_access", acl, sizeof acl);
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) t.Fail(errno);
  if (size > 0 &&
      fsetxattr(fd, "system.posix_acl_access", acl, static_cast<size_t>(size), 0) != 0) {
    t.Fail(errno);
  }
}

void CommitTogether(const std::vector<Staged> &files) {
  SignalBlock block;
  struct Done {
    const Target *target;
    std::string backup;  // the target's old contents under a second name
  };
  // A target that existed gets a second name before it is replaced: a hard
  // link, or, where the file system has none, the target itself renamed
  // aside. A failed rename then gives every target back its old contents;
  // one that did not exist is removed again.
  std::vector<Done> done;
  auto undo = [&done]() {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      const Target &t = *it->target;
      if (!it->backup.empty()) {
        renameat(t.folder, it->backup.c_str(), t.folder, t.base.c_str());
      } else if (!t.exists) {
        unlinkat(t.folder, t.base.c_str(), 0);
      }
    }
  };
  for (const Staged &s : files) {
    const Target &t = *s.target;
    Done d{&t, {}};
    bool aside = false;
    if (t.exists) {
      // A name of its own, so that nobody who saw the temporary file's name
      // can have taken it.
      int error = EEXIST;
      for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        d.backup = HiddenName(t.base, "old");
        error = linkat(t.folder, t.base.c_str(), t.folder, d.backup.c_str(), 0) == 0 ? 0 : errno;
      }
      if (error != 0 && HasNoHardLinks(error)) {
        aside = true;
        error = renameat(t.folder, t.base.c_str(), t.folder, d.backup.c_str()) == 0 ? 0 : errno;
      }
      if (error != 0) {
        undo();
        t.Fail(error);
      }
    }
    if (renameat(t.folder, s.temp.c_str(), t.folder, t.base.c_str()) != 0) {
      const int error = errno;
      if (aside) {
        renameat(t.folder, d.backup.c_str(), t.folder, t.base.c_str());
      } else if (!d.backup.empty()) {
        unlinkat(t.folder, d.backup.c_str(), 0);
      }
      undo();
      t.Fail(error);
    }
    ForgetTemp(s.slot);
    done.push_back(d);
  }
  for (Done &d : done) {
    if (!d.backup.empty()) unlinkat(d.target->folder, d.backup.c_str(), 0);
  }
}

}  // namespace zvrotate
