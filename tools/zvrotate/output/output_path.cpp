#include "zvrotate/output/output_path.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "zvrotate/run/tool_error.h"

namespace zvrotate {
namespace {

constexpr int kMaxLinks = 40;        // as the kernel's own limit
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

// A sticky folder that others may write, as protected_regular=2 and
// protected_fifos=2 see it: everyone (as /tmp) or a group (a team's 1770
// folder), where a member may have planted a file for another.
bool IsSharedForFiles(const struct stat &folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

// Whether the user may rename and remove others' files in a sticky folder.
bool HasFowner() {
  struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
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

// One walk from the start folder to the target, a component at a time.
class Walk {
 public:
  Walk(const std::string &path, Target *target);
  // Takes the next component; false once the target is found.
  bool Step();

 private:
  void Enter(const std::string &entry);
  // A link: its text joins the components still to walk; false when the
  // link is the target itself.
  bool Link(const std::string &entry, int at, const struct stat &s);
  bool ProcLink(const std::string &entry);
  void TakeExisting(const std::string &entry, const struct stat &s);
  void KeepFolder(const std::string &entry);
  // Throws ToolError for `entry` ("a link", "a file") when another user put
  // it in a shared folder; `action` is what is not done to it.
  void RefusePlanted(const std::string &base, const struct stat &entry, const char *kind,
                     const char *action, bool (*shared)(const struct stat &)) const;
  // Throws ToolError for a regular file that the commit could not replace,
  // or should not: more than one name in a shared folder, the folder
  // owner's in a sticky folder only they may rename in.
  void RefuseUnreplaceable(const std::string &base, const struct stat &file) const;
  // Throws ToolError for a file with more than one name in a shared folder,
  // where another user may have linked one of ours; `action` as above.
  void RefuseLinked(const std::string &base, const struct stat &file, const char *action) const;
  // Throws ToolError for a folder where no file can be renamed.
  void RefuseAppendOnly() const;
  std::string Where() const { return where_.empty() ? "." : where_; }

  Target &t_;
  Fd folder_;
  std::string where_;              // the folder, as messages name it
  std::vector<std::string> rest_;  // the components still to walk, the next one last
  bool last_ = false;
  int links_ = 0;
};

Walk::Walk(const std::string &path, Target *target) : t_(*target) {
  const bool absolute = path[0] == '/';
  folder_.reset(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder_.get() < 0) t_.Fail(errno);
  where_ = absolute ? "/" : "";
  rest_ = Components(path);
  std::reverse(rest_.begin(), rest_.end());
}

bool Walk::Step() {
  if (rest_.empty()) t_.Fail(EISDIR);  // "/" itself
  const std::string entry = rest_.back();
  rest_.pop_back();
  last_ = rest_.empty();
  if (entry == "." || entry == "..") {
    Enter(entry);
    if (last_) t_.Fail(EISDIR);
    return true;
  }
  // The entry itself, link or not: what is checked below is what is used.
  Fd at(openat(folder_.get(), entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat s;
  if (at.get() < 0) {
    if (errno != ENOENT || !last_) t_.Fail(errno);
    // Nothing can be made in /proc; there, a missing descriptor is one
    // the process does not have.
    if (OnProc(folder_.get())) t_.Fail(IsOwnDescriptorFolder(folder_.get()) ? EBADF : ENOENT);
    t_.exists = false;
  } else if (fstat(at.get(), &s) != 0) {
    t_.Fail(errno);
  } else if (S_ISLNK(s.st_mode)) {
    return Link(entry, at.get(), s);
  } else if (!last_) {
    if (!S_ISDIR(s.st_mode)) t_.Fail(ENOTDIR);
    folder_.reset(at.release());
    where_ = Join(where_, entry);
    return true;
  } else {
    TakeExisting(entry, s);
  }
  if (entry.size() > NAME_MAX) t_.Fail(ENAMETOOLONG);
  KeepFolder(entry);
  return false;
}

void Walk::Enter(const std::string &entry) {
  folder_.reset(openat(folder_.get(), entry.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder_.get() < 0) t_.Fail(errno);
  where_ = Join(where_, entry);
}

bool Walk::Link(const std::string &entry, int at, const struct stat &s) {
  if (++links_ > kMaxLinks) t_.Fail(ELOOP);
  if (OnProc(at)) return ProcLink(entry);
  // The kernel's rule for links in shared folders (fs.protected_symlinks),
  // kept whatever the machine's setting and at every component of the
  // path: in a sticky folder that others may write (everyone, as /tmp, or
  // a group, as a team's 1770 folder, which the kernel leaves out), a link
  // is followed only when it is the user's or the folder owner's. Another
  // user may have planted it to have one of our own files overwritten.
  RefusePlanted(entry, s, "a link", "following", IsSharedForFiles);
  const std::string to = ReadLink(at);
  if (to.empty()) t_.Fail(errno == 0 ? ENOENT : errno);
  if (to[0] == '/') {
    folder_.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder_.get() < 0) t_.Fail(errno);
    where_ = "/";
  }
  std::vector<std::string> more = Components(to);
  rest_.insert(rest_.end(), more.rbegin(), more.rend());
  return true;
}

bool Walk::ProcLink(const std::string &entry) {
  // A link of /proc names an open file ("pipe:[N]" for a pipe), a process
  // or a folder; only the kernel can follow most of them, and nobody but
  // the kernel makes them. True when the walk goes on into the folder the
  // link names.
  if (last_ && IsOwnDescriptorFolder(folder_.get()) && DescriptorNumber(entry) >= 0) {
    t_.descriptor = DescriptorNumber(entry);
    return false;
  }
  if (!last_) {
    Enter(entry);
    return true;
  }
  // Another process's descriptor, or any other link of /proc, as the
  // target: only the kernel's own following reaches what it names, never
  // its text (a deleted file's "/path (deleted)").
  if (fstatat(folder_.get(), entry.c_str(), &t_.status, 0) != 0) t_.Fail(errno);
  if (S_ISDIR(t_.status.st_mode)) t_.Fail(EISDIR);
  t_.throughProc = true;
  t_.exists = t_.direct = true;
  KeepFolder(entry);
  return false;
}

void Walk::TakeExisting(const std::string &entry, const struct stat &s) {
  if (S_ISDIR(s.st_mode)) t_.Fail(EISDIR);
  // As the kernel's protected_regular and protected_fifos rules, whatever
  // the machine's setting: a file planted in a shared folder would keep its
  // planter as owner (a replaced file keeps its owner where the user may
  // give it, and root may), so that they could change our output; a FIFO
  // would hand them what we write. Devices and sockets are not planted.
  if (S_ISREG(s.st_mode) || S_ISFIFO(s.st_mode)) {
    RefusePlanted(entry, s, "a file", "replacing", IsSharedForFiles);
  }
  t_.exists = true;
  t_.status = s;
  t_.direct = !S_ISREG(s.st_mode);
  if (t_.direct) {
    // Written where it is: a second name there may be another user's hard
    // link to one of our own FIFOs or devices, which the owner check passes.
    RefuseLinked(entry, s, "writing into");
    return;
  }
  RefuseUnreplaceable(entry, s);
  // Renaming would replace a file that the user may not write. Kept open:
  // its ACL is copied from it.
  t_.replaced = openat(folder_.get(), entry.c_str(),
                       O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t_.replaced < 0 && errno != ELOOP) t_.Fail(errno);
  // The name may have changed since it was checked: only the file checked
  // is kept open and later replaced, never what took its place.
  if (t_.replaced < 0 || fstat(t_.replaced, &t_.status) != 0 || !SameFile(t_.status, s) ||
      !S_ISREG(t_.status.st_mode)) {
    throw ToolError("cannot write " + t_.name + ": it was replaced after it was checked");
  }
}

void Walk::KeepFolder(const std::string &entry) {
  if (!t_.direct) RefuseAppendOnly();
  // Held for the whole run, so kept off 0, 1 and 2: a closed standard
  // stream's number goes to the file written, as for any program.
  t_.folder = fcntl(folder_.get(), F_DUPFD_CLOEXEC, 3);
  if (t_.folder < 0) t_.Fail(errno);
  t_.base = entry;
  if (fstat(t_.folder, &t_.folderStatus) != 0) t_.Fail(errno);
}

void Walk::RefusePlanted(const std::string &base, const struct stat &entry, const char *kind,
                         const char *action, bool (*shared)(const struct stat &)) const {
  struct stat f;
  if (fstat(folder_.get(), &f) != 0) t_.Fail(errno);
  if (shared(f) && entry.st_uid != geteuid() && entry.st_uid != f.st_uid) {
    throw ToolError("cannot write " + t_.name + ": " + Join(where_, base) + " is " + kind +
                    " of another user (uid " + std::to_string(entry.st_uid) +
                    ") in the shared folder " + Where() + "; not " + action + " it");
  }
}

void Walk::RefuseUnreplaceable(const std::string &base, const struct stat &file) const {
  struct stat f;
  if (fstat(folder_.get(), &f) != 0) t_.Fail(errno);
  // A second name there may be another user's link to a file that is ours
  // (root's set-uid program, say): the name is theirs to have chosen.
  RefuseLinked(base, file, "replacing");
  // The sticky bit lets only the file's or the folder's owner rename over
  // it: refused now, not after the whole input.
  if ((f.st_mode & S_ISVTX) != 0 && file.st_uid != geteuid() && f.st_uid != geteuid() &&
      !HasFowner()) {
    throw ToolError("cannot write " + t_.name + ": " + Join(where_, base) +
                    " is the folder owner's file (uid " + std::to_string(file.st_uid) +
                    ") in the sticky folder " + Where() + ", which only they may replace");
  }
}

void Walk::RefuseLinked(const std::string &base, const struct stat &file,
                        const char *action) const {
  struct stat f;
  if (fstat(folder_.get(), &f) != 0) t_.Fail(errno);
  if (IsSharedForFiles(f) && file.st_nlink > 1) {
    throw ToolError("cannot write " + t_.name + ": " + Join(where_, base) + " has " +
                    std::to_string(file.st_nlink) + " links in the shared folder " + Where() +
                    "; not " + action + " it");
  }
}

void Walk::RefuseAppendOnly() const {
  // Asked of a descriptor that can be read; a folder the user may not list
  // is left to the rename.
  const int listing = openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  int flags = 0;
  const bool fixed =
      ioctl(listing, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
  close(listing);
  if (fixed) {
    throw ToolError("cannot write " + t_.name + ": the folder " + Where() +
                    " is append-only or immutable, where no file can be renamed");
  }
}

}  // namespace

Target::~Target() {
  if (replaced >= 0) close(replaced);
  if (folder >= 0) close(folder);
}

void Target::Fail(int error) const {
  throw ToolError("cannot write " + name + ": " + strerror(error));
}

bool SameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void ResolveTarget(const std::string &path, Target *target) {
  Walk walk(path, target);
  while (walk.Step()) {
  }
}

}  // namespace zvrotate
