// Preloaded into zvctllog (LD_PRELOAD) by wake_up.sh, so that what happens
// to a followed file or output between two wake-ups happens exactly there,
// instead of being raced against the poll interval. The tool itself carries
// no hook for it.
//
// A wait is a poll() call with a timeout or a nanosleep(), however the tool
// waits; they are counted from 1. Before
// the N-th wait returns, ZVCTLLOG_WAKE_<N>, when set, is done:
//   @fstat=EIO    every later fstat() fails with EIO
//   @pread=EIO    every later pread() fails with EIO
//   @read=EIO     the next read() fails with EIO
//   @size=0       every later fstat() of a regular file says its size is 0,
//                 as a /proc file's does
//   @signal=NAME  the tool sends itself SIGNAME (INT, TERM), whose handler
//                 has run when the action ends
//   @close-peer   stdout's peer (ZVCTLLOG_STDOUT=socket) takes what was
//                 written and closes
//   otherwise     a shell command, run by system(): its $PPID is the tool
//                 (system() ignores SIGINT meanwhile: @signal=INT for that)
// and the wait then returns at once, with what poll() sees at that moment.
// Reads are counted the same way: before the N-th read() starts,
// ZVCTLLOG_READ_<N> is done (a file changed between two reads with no wait
// between them, as when a full output stalls the tool). ZVCTLLOG_LOAD is
// done when the module loads, before the tool's main() (an @ action only).
// ZVCTLLOG_STDOUT=socket: at load, stdout becomes one end of a stream socket
// pair whose other end this module holds.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

int gWaits = 0;
int gReads = 0;
bool gFstatFails = false;
bool gPreadFails = false;
bool gReadFails = false;
bool gSizeZero = false;
int gPeer = -1;

template <typename F>
F Next(const char *symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

void ClosePeer() {
  char drain[4096];
  fcntl(gPeer, F_SETFL, O_NONBLOCK);
  // recv, not read: reads made here are not the tool's, and are not counted.
  while (recv(gPeer, drain, sizeof drain, 0) > 0) {
  }
  // Nothing left unread, so the tool's end sees a hang-up, not a reset.
  close(gPeer);
  gPeer = -1;
}

// Does what the variable `name` says; false when it says nothing.
bool ActOn(const char *name) {
  const char *action = getenv(name);
  if (action == nullptr) return false;
  if (strcmp(action, "@fstat=EIO") == 0) {
    gFstatFails = true;
  } else if (strcmp(action, "@pread=EIO") == 0) {
    gPreadFails = true;
  } else if (strcmp(action, "@read=EIO") == 0) {
    gReadFails = true;
  } else if (strcmp(action, "@size=0") == 0) {
    gSizeZero = true;
  } else if (strcmp(action, "@signal=INT") == 0) {
    raise(SIGINT);
  } else if (strcmp(action, "@signal=TERM") == 0) {
    raise(SIGTERM);
  } else if (strcmp(action, "@close-peer") == 0) {
    ClosePeer();
  } else if (system(action) != 0) {
    fprintf(stderr, "follow_hooks: failed: %s\n", action);
    abort();
  }
  return true;
}

// Does what ZVCTLLOG_<event>_<n> says; false when it says nothing.
bool Act(const char *event, int n) {
  char name[32];
  snprintf(name, sizeof name, "ZVCTLLOG_%s_%d", event, n);
  return ActOn(name);
}

__attribute__((constructor)) void Load() {
  // The shell commands run without this module.
  unsetenv("LD_PRELOAD");
  ActOn("ZVCTLLOG_LOAD");
  const char *out = getenv("ZVCTLLOG_STDOUT");
  if (out == nullptr || strcmp(out, "socket") != 0) return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 || dup2(ends[0], STDOUT_FILENO) < 0) abort();
  close(ends[0]);
  gPeer = ends[1];
}

}  // namespace

extern "C" {

int poll(struct pollfd *fds, nfds_t count, int timeout) {
  if (timeout != 0 && Act("WAKE", ++gWaits)) timeout = 0;
  return Next<int (*)(struct pollfd *, nfds_t, int)>("poll")(fds, count, timeout);
}

int nanosleep(const struct timespec *pause, struct timespec *left) {
  if (Act("WAKE", ++gWaits)) return 0;
  return Next<int (*)(const struct timespec *, struct timespec *)>("nanosleep")(pause, left);
}

ssize_t read(int fd, void *bytes, size_t size) {
  Act("READ", ++gReads);
  if (gReadFails) {
    gReadFails = false;
    errno = EIO;
    return -1;
  }
  return Next<ssize_t (*)(int, void *, size_t)>("read")(fd, bytes, size);
}

ssize_t pread(int fd, void *bytes, size_t size, off_t at) {
  if (gPreadFails) {
    errno = EIO;
    return -1;
  }
  return Next<ssize_t (*)(int, void *, size_t, off_t)>("pread")(fd, bytes, size, at);
}

int fstat(int fd, struct stat *st) {
  if (gFstatFails) {
    errno = EIO;
    return -1;
  }
  const int result = Next<int (*)(int, struct stat *)>("fstat")(fd, st);
  if (result == 0 && gSizeZero && S_ISREG(st->st_mode)) st->st_size = 0;
  return result;
}

}  // extern "C"
