// How a followed input is waited for: its next bytes, or a pause before a
// file is looked at again, while the output's reader is watched, so that a
// run with nothing to write still ends when nobody reads it.
#ifndef ZV_TOOLS_ZVCTLLOG_WAIT_H
#define ZV_TOOLS_ZVCTLLOG_WAIT_H

namespace zvctllog {

enum class Wake {
  kReady,       // `in` can be read (bytes, its end or an error)
  kTimeout,     // the pause is over
  kOutputGone,  // `out` is a pipe, socket or terminal whose reader has gone
  kStopped,     // a signal set the stop flag
  kError,       // poll failed; errno says why
};

// Waits for `in` to be readable (-1: for nothing) for up to `timeoutMs`
// (-1: without limit). An `out` that is not open is not watched.
Wake WaitFor(int in, int out, int timeoutMs, const volatile int *stop);

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_WAIT_H
