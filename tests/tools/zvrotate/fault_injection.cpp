// Preloaded into zvrotate by the tests (LD_PRELOAD) to make the file
// system fail, or a signal arrive, at one chosen step of writing an output,
// so that its rollback and cleanup are shown rather than assumed. The tool
// itself carries no hook for it.
//
// ZVROTATE_FAULTS holds rules "CALL:NAME:ACTION", separated by commas:
//   CALL    rename, link (the new name), mkstemp (the template), fclose,
//           close or fsync (the file's name)
//   NAME    a part of that name the rule applies to, e.g. "out.nv21"
//   ACTION  an errno name (EACCES, EIO, ENOSPC, EXDEV): the call fails with
//           it and does nothing (fclose and close still close it); or SIGTERM,
//           SIGINT, SIGHUP: the call is made, then the signal is raised.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

struct Action {
  bool applies = false;
  int error = 0;   // fail with this, without the call
  int signal = 0;  // or raise this after the call
};

int Named(const std::string &name) {
  static const struct {
    const char *name;
    int value;
  } kErrors[] = {{"EACCES", EACCES}, {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EXDEV", EXDEV}},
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

Action ActionFor(const char *call, const char *name) {
  Action a;
  const char *rules = getenv("ZVROTATE_FAULTS");
  if (rules == nullptr || name == nullptr) return a;
  std::string all = rules;
  size_t at = 0;
  while (at <= all.size()) {
    const size_t end = std::min(all.find(',', at), all.size());
    const std::string rule = all.substr(at, end - at);
    at = end + 1;
    const size_t c1 = rule.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : rule.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    if (rule.compare(0, c1, call) != 0 || strlen(call) != c1) continue;
    if (strstr(name, rule.substr(c1 + 1, c2 - c1 - 1).c_str()) == nullptr) continue;
    const int v = Named(rule.substr(c2 + 1));
    a.applies = true;
    (v > 0 ? a.error : a.signal) = v > 0 ? v : -v;
    return a;
  }
  return a;
}

std::string FdName(int fd) {
  char link[64];
  char target[PATH_MAX + 1];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, PATH_MAX);
  return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

template <typename F>
F Next(const char *symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

// The C library's `call`, unless a rule fails it (-1 and errno); a rule's
// signal follows the call.
template <typename... Args>
int Call(const char *call, const char *name, Args... args) {
  const Action a = ActionFor(call, name);
  if (a.error != 0) {
    errno = a.error;
    return -1;
  }
  const int r = Next<int (*)(Args...)>(call)(args...);
  if (a.signal != 0) raise(a.signal);
  return r;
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

}  // namespace

extern "C" {

int rename(const char *from, const char *to) { return Call("rename", to, from, to); }
int link(const char *from, const char *to) { return Call("link", to, from, to); }
int mkstemp(char *pattern) { return Call("mkstemp", pattern, pattern); }
int fsync(int fd) { return Call("fsync", FdName(fd).c_str(), fd); }

int fclose(FILE *stream) { return Closing("fclose", fileno(stream), stream, EOF); }
int close(int fd) { return Closing("close", fd, fd, -1); }

}  // extern "C"
