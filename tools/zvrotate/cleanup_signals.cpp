#include "zvrotate/cleanup_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

namespace zvrotate {
namespace {

// Every signal whose default action ends the process and that a handler
// may catch; the real-time ones are added at run time.
constexpr int kSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                            SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
                            SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr int kSlots = 8;

// Read by the handler: plain arrays and flags, no allocation.
int gFolders[kSlots];
char gNames[kSlots][NAME_MAX + 1];
volatile sig_atomic_t gUsed[kSlots];

void OnSignal(int signal) {
  for (int i = 0; i < kSlots; ++i) {
    if (gUsed[i]) unlinkat(gFolders[i], gNames[i], 0);
  }
  // SA_RESETHAND restored the default action and SA_NODEFER lets it act
  // now: the program ends as the signal would have ended it.
  raise(signal);
}

sigset_t CleanupSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  return set;
}

}  // namespace

void InstallCleanupHandlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  const sigset_t set = CleanupSet();
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction old;
    if (sigismember(&set, s) != 1 || sigaction(s, nullptr, &old) != 0) continue;
    // A signal ignored by whoever started us (nohup) stays ignored, and a
    // handler already there (a sanitizer's) stays in charge.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) continue;
    sigaction(s, &action, nullptr);
  }
}

int RegisterTemp(int folder, const char *name) {
  const size_t length = strlen(name);
  if (length > NAME_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (!gUsed[i]) {
      gFolders[i] = folder;
      memcpy(gNames[i], name, length + 1);
      gUsed[i] = 1;
      return i;
    }
  }
  return -1;
}

void ForgetTemp(int slot) {
  if (slot >= 0) gUsed[slot] = 0;
}

SignalBlock::SignalBlock() {
  const sigset_t set = CleanupSet();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace zvrotate
