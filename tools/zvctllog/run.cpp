#include "zvctllog/run.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zvctllog/control_log_reader.h"
#include "zvctllog/follow.h"
#include "zvctllog/selection.h"
#include "zvctllog/wait.h"

namespace zvctllog {
namespace {

void PrintSelected(const Options &o, const Record &record, RelativeTime *relative) {
  if (!o.filter.Selects(record)) return;
  const int64_t rel = relative->Of(record.timeMs);
  PrintRecord(stdout, o.format, record, o.relative ? &rel : nullptr);
}

void ReportPartial(const std::string &name, const RecordReader &reader) {
  const unsigned long long whole = reader.offset() / kRecordBytes;
  std::string bytes;
  char hex[4];
  for (size_t i = 0; i < reader.partialSize(); ++i) {
    snprintf(hex, sizeof hex, i == 0 ? "%02x" : " %02x", reader.partial()[i]);
    bytes += hex;
  }
  fprintf(stderr,
          "zvctllog: %s: trailing partial record of %zu bytes at offset %llu (%s), after "
          "%llu whole record%s\n",
          name.c_str(), reader.partialSize(), static_cast<unsigned long long>(reader.offset()),
          bytes.c_str(), whole, whole == 1 ? "" : "s");
}

// The exit status for how the reading ended; `readErrno` its errno, and
// `writeErrno` that of an output error seen before a stop (0: none).
int Finish(const Input &in, const RecordReader &reader, ReadResult result, int readErrno,
           int writeErrno) {
  if (*StopFlag()) {
    // What the stop's signal or ticks interrupted is the stop's doing, not
    // an output error; what is still buffered goes out if the output takes it.
    errno = 0;
    const bool flushed = fflush(stdout) == 0;
    const int flushErrno = errno;
    EndStopTick();
    errno = flushErrno;
    if (writeErrno == 0 && !flushed && errno != EINTR) writeErrno = errno;
    if (writeErrno != 0) return Fail(std::string("cannot write output: ") + strerror(writeErrno));
    return 0;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    return Fail(std::string("cannot write output: ") + strerror(errno));
  }
  switch (result) {
    case ReadResult::kError:
      return Fail("cannot read " + in.name + ": " + strerror(readErrno));
    case ReadResult::kPartial:
      ReportPartial(in.name, reader);
      return kExitPartial;
    default:
      return 0;
  }
}

}  // namespace

int OpenInput(const Options &o, Input *in) {
  const bool useStdin = o.path == nullptr || strcmp(o.path, "-") == 0;
  in->name = useStdin ? "stdin" : o.path;
  // A FIFO's open would wait for its writer with the output not yet
  // watched; followed, it is opened at once and waited for as it is read.
  const int wait = o.follow ? O_NONBLOCK : 0;
  in->fd = useStdin ? STDIN_FILENO : open(o.path, O_RDONLY | O_CLOEXEC | O_NOCTTY | wait);
  if (in->fd < 0) return Fail("cannot open " + in->name + ": " + strerror(errno));
  if (wait != 0) {
    const int flags = fcntl(in->fd, F_GETFL);
    if (flags < 0 || fcntl(in->fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      return Fail("cannot read " + in->name + ": " + strerror(errno));
    }
  }
  struct stat st;
  if (fstat(in->fd, &st) != 0) return Fail("cannot read " + in->name + ": " + strerror(errno));
  if (S_ISDIR(st.st_mode)) return Fail("cannot read " + in->name + ": " + strerror(EISDIR));
  in->regular = S_ISREG(st.st_mode);
  // An input that is the output (`zvctllog F >> F`) would read its own lines
  // as records without end; refused as cat refuses it. A FILE opened as fd 1
  // means stdout was closed: there is no output to compare, and the first
  // write says so.
  if (in->regular && in->fd != STDOUT_FILENO) {
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) != 0) {
      if (errno != EBADF) return Fail(std::string("cannot write output: ") + strerror(errno));
    } else if (S_ISREG(out.st_mode) && out.st_dev == st.st_dev && out.st_ino == st.st_ino) {
      return Fail(in->name + ": input file is output file");
    }
  }
  return -1;
}

int PrintRecords(const Options &o, const Input &in) {
  RecordReader reader(in.fd, StopFlag());
  // Only a regular file grows in place; a pipe or terminal says by closing
  // that it ends, and is waited for with the output watched.
  const bool waitAtEnd = o.follow && in.regular;
  if (o.follow && !in.regular) reader.WatchOutput(STDOUT_FILENO);
  if (waitAtEnd) reader.ConfirmEachRead();
  if (o.header) PrintHeader(stdout, o.format, o.relative);
  RelativeTime relative;
  Record record;
  ReadResult result = ReadResult::kEnd;
  int writeErrno = 0;
  for (;;) {
    // Looked at between records too, not only in a wait: a backlog of
    // gigabytes is no reason to go on after SIGINT.
    if (*StopFlag()) break;
    // Whatever is printed is seen before the reader waits for more.
    if (o.follow && !reader.HasRecord() && fflush(stdout) != 0) break;
    result = reader.Next(&record);
    if (result == ReadResult::kRecord) {
      PrintSelected(o, record, &relative);
      // An error seen before any stop is the output's own.
      if (writeErrno == 0 && ferror(stdout) && !*StopFlag()) writeErrno = errno != 0 ? errno : EIO;
      continue;
    }
    if (result == ReadResult::kOutputGone) return EndForGoneOutput();
    if (result == ReadResult::kChanged) {
      if (ReportChangeAndRewind(in.name, &reader)) continue;
      result = ReadResult::kError;
      break;
    }
    if (result != ReadResult::kEnd && result != ReadResult::kPartial) break;
    if (!waitAtEnd) break;
    // A partial record waits here for the rest of its bytes.
    const Wake wake = WaitFor(-1, STDOUT_FILENO, kFollowPollMs, StopFlag());
    if (wake == Wake::kOutputGone) return EndForGoneOutput();
    if (wake == Wake::kStopped) break;
    if (wake == Wake::kError || !RewindIfChanged(in.name, &reader)) {
      result = ReadResult::kError;
      break;
    }
  }
  return Finish(in, reader, result, errno, writeErrno);
}

}  // namespace zvctllog
