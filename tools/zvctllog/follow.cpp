#include "zvctllog/follow.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "zvctllog/options.h"

namespace zvctllog {
namespace {

volatile int gStop = 0;

void OnStop(int) { gStop = 1; }

}  // namespace

void StopOnSignals() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnStop;  // no SA_RESTART: a waiting read returns
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

const volatile int *StopFlag() { return &gStop; }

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
