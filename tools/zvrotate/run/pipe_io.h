// What zvrotate does to the pipes it reads and writes: a larger buffer, so
// that neither side stalls while the other works on a frame, and a wait
// for a pipe that was handed over non-blocking.
#ifndef ZV_TOOLS_ZVROTATE_RUN_PIPE_IO_H
#define ZV_TOOLS_ZVROTATE_RUN_PIPE_IO_H

namespace zvrotate {

// Gives a pipe a buffer of about a megabyte (the limit for an ordinary
// user) unless it has one at least as large; does nothing for anything
// else, or where the system refuses.
void EnlargePipe(int fd);

// Blocks until `fd` can be read (`forWriting` false) or written; for a
// descriptor that said EAGAIN. Returns false, with errno set, on an error.
bool AwaitReady(int fd, bool forWriting);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_RUN_PIPE_IO_H
