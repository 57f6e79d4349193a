// Temporary files that an interrupted run removes: SIGINT, SIGTERM, SIGHUP
// and SIGPIPE unlink every registered file, then end the program with the
// signal's usual status.
#ifndef ZV_TOOLS_ZVROTATE_CLEANUP_SIGNALS_H
#define ZV_TOOLS_ZVROTATE_CLEANUP_SIGNALS_H

#include <signal.h>

namespace zvrotate {

void InstallCleanupHandlers();

// Call with the signals blocked (a SignalBlock), between creating the file
// and anything that can fail. Returns a slot for ForgetTemp, or -1 when the
// path is too long or all slots are taken.
int RegisterTemp(const char *path);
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
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_CLEANUP_SIGNALS_H
