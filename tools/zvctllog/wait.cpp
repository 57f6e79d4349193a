#include "zvctllog/wait.h"

#include <errno.h>
#include <poll.h>

namespace zvctllog {

Wake WaitFor(int in, int out, int timeoutMs, const volatile int *stop) {
  // No events asked of the output: poll reports its errors and hang-ups
  // whatever is asked, and a pipe ready for writing must not end the wait.
  pollfd fds[2] = {{in, POLLIN, 0}, {out, 0, 0}};
  for (;;) {
    if (stop != nullptr && *stop) return Wake::kStopped;
    const int n = poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wake::kError;
    if (stop != nullptr && *stop) return Wake::kStopped;
    if (n == 0) return Wake::kTimeout;
    if ((fds[1].revents & (POLLERR | POLLHUP)) != 0) return Wake::kOutputGone;
    if (fds[0].revents != 0) return Wake::kReady;
    // A closed output is left to the next write to report.
    if ((fds[1].revents & POLLNVAL) != 0) fds[1].fd = -1;
  }
}

}  // namespace zvctllog
