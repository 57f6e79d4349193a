// Temporary files that an interrupted run removes: every signal whose
// default action ends the process and that a handler may catch (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, the
// real-time ones and, on x86-64, the two below SIGRTMIN that glibc keeps)
// unlinks every registered file, then ends the program by that same
// signal. A signal ignored, or handled, when the program starts is left so.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_CLEANUP_SIGNALS_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_CLEANUP_SIGNALS_H

#include <signal.h>

namespace zvrotate {

void InstallCleanupHandlers();

// Call with the signals blocked (a SignalBlock), between creating the file
// `name` in the folder descriptor `folder` and anything that can fail; the
// folder stays open while it is registered. Returns a slot for ForgetTemp,
// or -1 when the name is too long or all slots are taken.
int RegisterTemp(int folder, const char *name);
void ForgetTemp(int slot);

// Holds the cleanup signals back for its lifetime, so that a file's
// creation and registration, or a group of renames, is not cut in two.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock &) = delete;
  SignalBlock &operator=(const SignalBlock &) = delete;

 private:
  sigset_t previous_;
  [[maybe_unused]] bool keptBlocked_ = false;  // glibc's two were blocked before
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_CLEANUP_SIGNALS_H
