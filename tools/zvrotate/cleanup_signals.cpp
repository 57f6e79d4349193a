#include "zvrotate/cleanup_signals.h"

#include <limits.h>
#include <string.h>
#include <unistd.h>

namespace zvrotate {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kSlots = 8;

// Read by the handler: plain arrays and flags, no allocation.
char gPaths[kSlots][PATH_MAX];
volatile sig_atomic_t gUsed[kSlots];

void OnSignal(int signal) {
  for (int i = 0; i < kSlots; ++i) {
    if (gUsed[i]) unlink(gPaths[i]);
  }
  // SA_RESETHAND restored the default action and SA_NODEFER lets it act
  // now: the program ends as the signal would have ended it.
  raise(signal);
}

sigset_t CleanupSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

void InstallCleanupHandlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) {
    struct sigaction old;
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

int RegisterTemp(const char *path) {
  if (strlen(path) >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (!gUsed[i]) {
      strcpy(gPaths[i], path);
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
