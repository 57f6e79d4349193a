#include "zvrotate/output/cleanup_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/syscall.h>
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
  // now: the program ends as the signal would have ended it. Sent by the
  // kernel's own call, as glibc's raise() refuses the two it keeps.
  syscall(SYS_tgkill, syscall(SYS_getpid), syscall(SYS_gettid), signal);
}

#if defined(__x86_64__)
// The two signals below SIGRTMIN that glibc keeps for its threads
// (SIGCANCEL and SIGSETXID): its sigaction() and sigprocmask() refuse or
// drop them, though their default action ends the process. A program of
// one thread never has glibc use them, so the kernel is asked directly.
constexpr int kKept[] = {32, 33};

struct KernelAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};
constexpr unsigned long kRestorer = 0x04000000;  // SA_RESTORER

void InstallKept() {
  // The handler returns through glibc's own restorer, as every handler
  // that glibc installs does.
  KernelAction term = {};
  if (syscall(SYS_rt_sigaction, SIGTERM, nullptr, &term, sizeof term.mask) != 0 ||
      (term.flags & kRestorer) == 0) {
    return;
  }
  for (int s : kKept) {
    KernelAction old = {};
    if (syscall(SYS_rt_sigaction, s, nullptr, &old, sizeof old.mask) != 0) continue;
    if (old.handler != SIG_DFL) continue;  // glibc's own, or ignored by whoever started us
    KernelAction action = {OnSignal, SA_RESETHAND | SA_NODEFER | kRestorer, term.restorer, 0};
    syscall(SYS_rt_sigaction, s, &action, nullptr, sizeof action.mask);
  }
}

// Blocks (or sets back) the kept two beside what sigprocmask() holds.
unsigned long MaskKept(int how, unsigned long set) {
  unsigned long old = 0;
  syscall(SYS_rt_sigprocmask, how, &set, &old, sizeof set);
  return old;
}
constexpr unsigned long kKeptBits = (1ul << (32 - 1)) | (1ul << (33 - 1));
#endif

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
#if defined(__x86_64__)
  InstallKept();
#endif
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
#if defined(__x86_64__)
  keptBlocked_ = (MaskKept(SIG_BLOCK, kKeptBits) & kKeptBits) != 0;
#endif
}

SignalBlock::~SignalBlock() {
#if defined(__x86_64__)
  if (!keptBlocked_) MaskKept(SIG_UNBLOCK, kKeptBits);
#endif
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace zvrotate
