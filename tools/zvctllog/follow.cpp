#include "zvctllog/follow.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>

#include "zvctllog/options.h"

namespace zvctllog {
namespace {

volatile int gStop = 0;

// After a stop, SIGALRM every 20 ms until the end: a write that a stalled
// output blocks (the last flush, or the rest of a write the stop cut short)
// is interrupted instead of waiting for a reader that may never read.
constexpr long kStopTickUs = 20000;

void OnStop(int) {
  const int saved = errno;
  if (gStop == 0) {
    const itimerval tick = {{0, kStopTickUs}, {0, kStopTickUs}};
    setitimer(ITIMER_REAL, &tick, nullptr);
  }
  gStop = 1;
  errno = saved;
}

void OnTick(int) {}

}  // namespace

void StopOnSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnStop;  // no SA_RESTART: a waiting read or write returns
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = OnTick;
  sigaction(SIGALRM, &action, nullptr);
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
}

const volatile int *StopFlag() { return &gStop; }

void EndStopTick() {
  const itimerval off = {{0, 0}, {0, 0}};
  setitimer(ITIMER_REAL, &off, nullptr);
}

bool RewindIfChanged(const std::string &name, RecordReader *reader) {
  const FileCheck check = reader->Check();
  if (check != FileCheck::kChanged) return check == FileCheck::kSame;
  return ReportChangeAndRewind(name, reader);
}

bool ReportChangeAndRewind(const std::string &name, RecordReader *reader) {
  if (reader->partialSize() == 0) {
    fprintf(stderr, "zvctllog: %s: file truncated\n", name.c_str());
  } else {
    fprintf(stderr,
            "zvctllog: %s: file truncated; partial record of %zu bytes at offset %llu dropped\n",
            name.c_str(), reader->partialSize(), static_cast<unsigned long long>(reader->offset()));
  }
  return reader->Rewind();
}

int EndForGoneOutput() {
  raise(SIGPIPE);
  return Fail(std::string("cannot write output: ") + strerror(EPIPE));
}

}  // namespace zvctllog
