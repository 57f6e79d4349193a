#include "zvrotate/run/pipe_io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

namespace zvrotate {
namespace {

// fs.pipe-max-size's default: what an ordinary user may ask for.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

void EnlargePipe(int fd) {
#ifdef F_SETPIPE_SZ
  struct stat s;
  if (fstat(fd, &s) != 0 || !S_ISFIFO(s.st_mode)) return;
  const int now = fcntl(fd, F_GETPIPE_SZ);
  // A smaller size, or one the system does not grant, changes nothing.
  if (now >= 0 && now < kPipeBytes) fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
#else
  (void)fd;
#endif
}

bool AwaitReady(int fd, bool forWriting) {
  struct pollfd p = {fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  for (;;) {
    if (poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace zvrotate
