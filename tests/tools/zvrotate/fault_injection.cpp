// Preloaded into zvrotate by the tests (LD_PRELOAD) to make the file
// system fail, a signal arrive, or the tool wait, at one chosen step of
// writing an output, so that its rollback, cleanup and checks are shown
// rather than assumed. The tool itself carries no hook for it.
//
// ZVROTATE_FAULTS holds rules "CALL:NAME:ACTION[:once]", separated by
// commas; the first rule that matches a call decides, and a rule ending in
// ":once" acts on the first call it matches only.
//   CALL    rename (the new name), exchange (renameat2 with
//           RENAME_EXCHANGE, the target's name; a call no exchange rule
//           matches is a rename) and link (the file linked), NAME matched
//           whole against the name's last part, "" matching every name;
//           unlink (the name removed), NAME a part of it;
//           create (a file made with O_CREAT), openw (a file opened for
//           writing without it), fclose, close, fsync, pwrite and syncrange
//           (sync_file_range; the file's name), NAME a part of that name. Each stands for the C
//           library's calls of that kind: rename, renameat and renameat2,
//           link and linkat, unlink and unlinkat, open and openat.
//   ACTION  an errno name (EACCES, EIO, ENOSPC, EXDEV, EPERM, ENOTSUP,
//           EMLINK, EINVAL, ENOSYS, EEXIST): the call fails with it and does nothing (fclose and
//           close still close it); SIGTERM, SIGINT, SIGHUP: the call is
//           made, then the signal is raised; or STALL: before the call,
//           the module opens the FIFO "$ZVROTATE_STALL.reached" for
//           writing and closes it, then waits for the end of the FIFO
//           "$ZVROTATE_STALL.go", so that a test acts at exactly that step;
//           STALL+ and an errno name: that wait, then the call fails with it,
//           so that a test acts just before a failure;
//           or SHORT (pwrite only): half of the bytes asked are written, as
//           a signal or a full disk may cut a write.
// ZVROTATE_RANDOM, a number, makes getrandom() give the bytes of a counter
// that starts there, so that a run's random names are those of the last
// run with the same number.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include <string>

namespace {

struct Action {
  bool applies = false;
  int error = 0;   // fail with this, without the call
  int signal = 0;  // or raise this after the call
  bool stall = false;
  bool half = false;  // write half of what is asked
};

constexpr int kStall = 1000;  // Named()'s value for STALL
constexpr int kShort = 1001;  // and for SHORT

int Named(const std::string &name) {
  static const struct {
    const char *name;
    int value;
  } kErrors[] = {{"EACCES", EACCES}, {"EIO", EIO},         {"ENOSPC", ENOSPC}, {"EXDEV", EXDEV},
                 {"EPERM", EPERM},   {"ENOTSUP", ENOTSUP}, {"EMLINK", EMLINK}, {"EINVAL", EINVAL},
                 {"ENOSYS", ENOSYS}, {"EEXIST", EEXIST},   {"STALL", kStall},  {"SHORT", kShort}},
    kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const auto &e : kErrors) {
    if (name == e.name) return e.value;
  }
  for (const auto &s : kSignals) {
    if (name == s.name) return -s.value;
  }
  fprintf(stderr, "fault_injection: unknown action %s\n", name.c_str());
  abort();
}

// Whether the rule's NAME matches `name`: whole against its last part for
// rename and link, as a part of it for the others.
bool Matches(const char *call, const std::string &want, const char *name) {
  if (strcmp(call, "rename") != 0 && strcmp(call, "link") != 0 && strcmp(call, "exchange") != 0) {
    return strstr(name, want.c_str()) != nullptr;
  }
  const char *slash = strrchr(name, '/');
  return want.empty() || want == (slash == nullptr ? name : slash + 1);
}

Action ActionFor(const char *call, const char *name) {
  Action a;
  const char *rules = getenv("ZVROTATE_FAULTS");
  if (rules == nullptr || name == nullptr) return a;
  static bool spent[64];  // the ":once" rules that have acted, by position
  std::string all = rules;
  size_t at = 0;
  for (int index = 0; at <= all.size(); ++index) {
    const size_t end = std::min(all.find(',', at), all.size());
    std::string rule = all.substr(at, end - at);
    at = end + 1;
    const bool once = rule.size() > 5 && rule.compare(rule.size() - 5, 5, ":once") == 0;
    if (once) rule.resize(rule.size() - 5);
    const size_t c1 = rule.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : rule.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    if (rule.compare(0, c1, call) != 0 || strlen(call) != c1) continue;
    if (!Matches(call, rule.substr(c1 + 1, c2 - c1 - 1), name)) continue;
    if (once && index < 64 && spent[index]) continue;
    if (once && index < 64) spent[index] = true;
    std::string action = rule.substr(c2 + 1);
    a.applies = true;
    if (action.compare(0, 6, "STALL+") == 0) {
      a.stall = true;
      action.erase(0, 6);
    }
    const int v = Named(action);
    if (v == kStall) {
      a.stall = true;
    } else if (v == kShort) {
      a.half = true;
    } else {
      (v > 0 ? a.error : a.signal) = v > 0 ? v : -v;
    }
    return a;
  }
  return a;
}

std::string FdName(int fd) {
  char entry[64];
  char target[PATH_MAX + 1];
  snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(entry, target, PATH_MAX);
  return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

template <typename F>
F Next(const char *symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

// Tells the test that the step is reached, then waits for its go.
void Stall() {
  const char *gate = getenv("ZVROTATE_STALL");
  if (gate == nullptr) abort();
  auto real = Next<int (*)(const char *, int, ...)>("open");
  const int reached = real((std::string(gate) + ".reached").c_str(), O_WRONLY | O_CLOEXEC);
  if (reached >= 0) Next<int (*)(int)>("close")(reached);
  const int go = real((std::string(gate) + ".go").c_str(), O_RDONLY | O_CLOEXEC);
  char byte;
  while (go >= 0 && read(go, &byte, 1) > 0) {
  }
  if (go >= 0) Next<int (*)(int)>("close")(go);
}

// The C library's `symbol`, unless the rule `a` fails it (-1 and errno);
// a rule's signal follows the call, a stall comes before it.
template <typename... Args>
int CallWith(const Action &a, const char *symbol, Args... args) {
  if (a.stall) Stall();
  if (a.error != 0) {
    errno = a.error;
    return -1;
  }
  const int r = Next<int (*)(Args...)>(symbol)(args...);
  if (a.signal != 0) raise(a.signal);
  return r;
}

// The same with the first rule for `call` that matches `name`.
template <typename... Args>
int CallAs(const char *call, const char *symbol, const char *name, Args... args) {
  return CallWith(ActionFor(call, name), symbol, args...);
}

template <typename... Args>
int Call(const char *call, const char *name, Args... args) {
  return CallAs(call, call, name, args...);
}

// An open: "create" with O_CREAT, "openw" for writing without it.
int Opening(const char *symbol, int folder, const char *path, int flags, mode_t mode) {
  const char *call = (flags & O_CREAT) != 0            ? "create"
                     : (flags & O_ACCMODE) != O_RDONLY ? "openw"
                                                       : "";
  if (folder == -1) return CallAs(call, symbol, path, path, flags, mode);
  return CallAs(call, symbol, path, folder, path, flags, mode);
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// As the kernel does, the file is closed even when the call reports an error.
template <typename Handle>
int Closing(const char *call, int fd, Handle handle, int failed) {
  const Action a = ActionFor(call, FdName(fd).c_str());
  const int r = Next<int (*)(Handle)>(call)(handle);
  if (a.error != 0) {
    errno = a.error;
    return failed;
  }
  if (a.signal != 0) raise(a.signal);
  return r;
}

// A positioned write that a rule fails or cuts to half its bytes.
ssize_t Pwrite(const char *symbol, int fd, const void *data, size_t size, off_t at) {
  const Action a = ActionFor("pwrite", FdName(fd).c_str());
  if (a.error != 0) {
    errno = a.error;
    return -1;
  }
  if (a.half && size > 1) size /= 2;
  return Next<ssize_t (*)(int, const void *, size_t, off_t)>(symbol)(fd, data, size, at);
}

}  // namespace

extern "C" {

int rename(const char *from, const char *to) { return Call("rename", to, from, to); }
int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
  return CallAs("rename", "renameat", to, fromFolder, from, toFolder, to);
}
int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) {
  Action a;
  if ((flags & RENAME_EXCHANGE) != 0) a = ActionFor("exchange", to);
  if (!a.applies) a = ActionFor("rename", to);
  return CallWith(a, "renameat2", fromFolder, from, toFolder, to, flags);
}
int unlink(const char *name) { return Call("unlink", name, name); }
int unlinkat(int folder, const char *name, int flags) {
  return CallAs("unlink", "unlinkat", name, folder, name, flags);
}
int link(const char *from, const char *to) { return Call("link", from, from, to); }
int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
  return CallAs("link", "linkat", from, fromFolder, from, toFolder, to, flags);
}
ssize_t getrandom(void *buffer, size_t size, unsigned flags) {
  static unsigned long long counter = 0;
  static bool started = false;
  const char *seed = getenv("ZVROTATE_RANDOM");
  if (seed == nullptr) {
    return Next<ssize_t (*)(void *, size_t, unsigned)>("getrandom")(buffer, size, flags);
  }
  if (!started) counter = strtoull(seed, nullptr, 10), started = true;
  for (size_t i = 0; i < size; ++i)
    static_cast<unsigned char *>(buffer)[i] = static_cast<unsigned char>(counter++ * 37 + i);
  return static_cast<ssize_t>(size);
}
int mkstemp(char *pattern) { return CallAs("create", "mkstemp", pattern, pattern); }
int fsync(int fd) { return Call("fsync", FdName(fd).c_str(), fd); }
ssize_t pwrite(int fd, const void *data, size_t size, off_t at) {
  return Pwrite("pwrite", fd, data, size, at);
}
ssize_t pwrite64(int fd, const void *data, size_t size, off_t at) {
  return Pwrite("pwrite64", fd, data, size, at);
}
int sync_file_range(int fd, off_t offset, off_t length, unsigned int flags) {
  return CallAs("syncrange", "sync_file_range", FdName(fd).c_str(), fd, offset, length, flags);
}

#define ZV_OPEN(symbol)                             \
  int symbol(const char *path, int flags, ...) {    \
    va_list args;                                   \
    va_start(args, flags);                          \
    const mode_t mode = ModeOf(flags, args);        \
    va_end(args);                                   \
    return Opening(#symbol, -1, path, flags, mode); \
  }
#define ZV_OPENAT(symbol)                                    \
  int symbol(int folder, const char *path, int flags, ...) { \
    va_list args;                                            \
    va_start(args, flags);                                   \
    const mode_t mode = ModeOf(flags, args);                 \
    va_end(args);                                            \
    return Opening(#symbol, folder, path, flags, mode);      \
  }
ZV_OPEN(open)
ZV_OPEN(open64)
ZV_OPENAT(openat)
ZV_OPENAT(openat64)

int fclose(FILE *stream) { return Closing("fclose", fileno(stream), stream, EOF); }
int close(int fd) { return Closing("close", fd, fd, -1); }

}  // extern "C"
