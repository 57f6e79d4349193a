// zvctllog: prints the records of a control-log file, once or as it grows.
//
// Exit status: 0 every byte was a whole record (or --follow was ended by
// SIGINT or SIGTERM); 1 the records were printed but the input ends in a
// partial record (reported on stderr with its size); 2 usage error,
// unreadable input or unwritable output. An output whose reader has gone
// ends the program by SIGPIPE, as it ends cat or tail.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zvutils.h>

#include <string>

#include "common/command_line.h"
#include "common/number_text.h"
#include "zvctllog/control_log_reader.h"
#include "zvctllog/record_format.h"

namespace {

constexpr int kExitPartial = 1;
// How often a followed regular file is looked at again once read to its end.
constexpr long kFollowPollNs = 100 * 1000 * 1000;

const char kUsage[] =
    "Usage: zvctllog [--table | --csv | --json] [-f] [--pid PID] [--tid TID]\n"
    "                [--relative] [--no-header] [FILE]\n"
    "Prints the 32-byte records of a control-log file written through\n"
    "zvControlLogging: time in ms (CLOCK_MONOTONIC, modulo 2^32, unsigned), pid,\n"
    "tid and value1..value5 (signed), each a 32-bit field in the writer's\n"
    "native byte order, which is little-endian on the target and is how they\n"
    "are read here. FILE omitted or '-': stdin.\n"
    "\n"
    "  --table          aligned columns with a header line (default)\n"
    "  --csv            comma-separated, with a header line\n"
    "  --json           one JSON object per record and line\n"
    "  -f, --follow     keep reading as records are appended, like tail -f; a\n"
    "                   record is printed once all its 32 bytes are there; a\n"
    "                   file truncated is reported and read again from its\n"
    "                   start. Ends on SIGINT or SIGTERM, when a piped input\n"
    "                   closes, or when the output's reader has gone\n"
    "  -p, --pid PID    only the records of process PID\n"
    "  -t, --tid TID    only the records of thread TID\n"
    "  -r, --relative   time as rel_ms, milliseconds since the first record\n"
    "                   printed (negative for an earlier stamp)\n"
    "  -n, --no-header  no header line\n"
    "  -h, --help       this text\n"
    "  -V, --version    the program's and the library's version\n"
    "Options take their value as the next word, after '=' (--pid=1234) or\n"
    "attached (-p1234); '--' ends the options.\n"
    "\n"
    "An input that ends in a partial record: the whole records are printed and\n"
    "the partial one is reported on stderr with its size, offset and bytes.\n"
    "\n"
    "Exit status: 0 all records whole, or --follow ended by SIGINT or SIGTERM\n"
    "(a partial record then waiting is dropped silently); 1 trailing partial\n"
    "record; 2 usage error, unreadable input or unwritable output. When the\n"
    "output's reader has gone, SIGPIPE ends the program, as it ends cat.\n";

volatile int gStop = 0;

void OnStop(int) { gStop = 1; }

enum { kTable = 256, kCsv, kJson };

const option kLongOptions[] = {
    {"table", no_argument, nullptr, kTable},
    {"csv", no_argument, nullptr, kCsv},
    {"json", no_argument, nullptr, kJson},
    {"follow", no_argument, nullptr, 'f'},
    {"pid", required_argument, nullptr, 'p'},
    {"tid", required_argument, nullptr, 't'},
    {"relative", no_argument, nullptr, 'r'},
    {"no-header", no_argument, nullptr, 'n'},
    {nullptr, 0, nullptr, 0},
};

const zvtool::Tool kTool = {"zvctllog", "fp:t:rn", kLongOptions};

int Fail(const std::string &message) { return zvtool::Fail(kTool, message); }

struct Options {
  zvctllog::Format format = zvctllog::Format::kTable;
  bool follow = false;
  bool pidGiven = false, tidGiven = false;
  int32_t pid = 0, tid = 0;
  bool relative = false;
  bool header = true;
  const char *path = nullptr;
};

// One option into the options; a refusal's message, or "".
std::string Take(int c, const std::string &value, Options *o, bool *formatGiven) {
  switch (c) {
    case kTable:
    case kCsv:
    case kJson:
      if (*formatGiven) return "give at most one of --table, --csv, --json";
      *formatGiven = true;
      o->format = c == kCsv    ? zvctllog::Format::kCsv
                  : c == kJson ? zvctllog::Format::kJson
                               : zvctllog::Format::kTable;
      break;
    case 'f':
      o->follow = true;
      break;
    case 'p':
    case 't': {
      // A process or thread id: digits, at most 2^31 - 1.
      int64_t id = 0;
      if (zvtool::ParseUnsigned(value, INT32_MAX, &id) != zvtool::Number::kOk) {
        return std::string("malformed ") + (c == 'p' ? "--pid" : "--tid") + " '" + value +
               "' (a number from 0 to 2147483647)";
      }
      (c == 'p' ? o->pid : o->tid) = static_cast<int32_t>(id);
      (c == 'p' ? o->pidGiven : o->tidGiven) = true;
      break;
    }
    case 'r':
      o->relative = true;
      break;
    case 'n':
      o->header = false;
      break;
  }
  return "";
}

// Returns -1 to go on, otherwise the exit status.
int ParseOptions(int argc, char **argv, Options *o) {
  bool formatGiven = false;
  const zvtool::Scan scan =
      zvtool::ScanOptions(kTool, argc, argv, [o, &formatGiven](int c, const std::string &value) {
        return Take(c, value, o, &formatGiven);
      });
  if (scan.ending == zvtool::Ending::kRefused) return Fail(scan.refusal);
  if (scan.ending != zvtool::Ending::kOperands) return zvtool::Answer(kTool, scan.ending, kUsage);
  if (argc - scan.first > 1) return Fail("more than one FILE given (see --help)");
  if (argc - scan.first == 1) o->path = argv[scan.first];
  return -1;
}

void ReportPartial(const std::string &name, const zvctllog::RecordReader &reader) {
  const unsigned long long whole = reader.offset() / zvctllog::kRecordBytes;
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

// A followed file shorter than what was read of it was cut (a log rotation
// that copies and truncates): reported, and read again from its start. A
// partial record held is dropped, as the rest of its bytes went with the cut.
// False, with errno, when the file cannot be looked at or rewound.
bool RewindIfTruncated(const std::string &name, int fd, zvctllog::RecordReader *reader) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (static_cast<uint64_t>(st.st_size) >= reader->readOffset()) return true;
  if (reader->partialSize() == 0) {
    fprintf(stderr, "zvctllog: %s: file truncated\n", name.c_str());
  } else {
    fprintf(stderr,
            "zvctllog: %s: file truncated; partial record of %zu bytes at offset %llu dropped\n",
            name.c_str(), reader->partialSize(), static_cast<unsigned long long>(reader->offset()));
  }
  return reader->Rewind();
}

// True when stdout is a pipe or socket whose reader has gone, so that an
// idle --follow notices it without having anything to write.
bool OutputGone() {
  pollfd out = {STDOUT_FILENO, 0, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

// Ends as the next write would: by SIGPIPE, or with SIGPIPE ignored by its
// error.
int EndForGoneOutput() {
  raise(SIGPIPE);
  return Fail(std::string("cannot write output: ") + strerror(EPIPE));
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  const int parsed = ParseOptions(argc, argv, &o);
  if (parsed >= 0) return parsed;

  const bool useStdin = o.path == nullptr || strcmp(o.path, "-") == 0;
  const std::string name = useStdin ? "stdin" : o.path;
  const int fd = useStdin ? STDIN_FILENO : open(o.path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail("cannot open " + name + ": " + strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail("cannot read " + name + ": " + strerror(errno));
  if (S_ISDIR(st.st_mode)) return Fail("cannot read " + name + ": " + strerror(EISDIR));
  // Only a regular file grows in place; a pipe says by closing that it ends.
  const bool waitAtEnd = o.follow && S_ISREG(st.st_mode);
  if (o.follow) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnStop;  // no SA_RESTART: a waiting read returns
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }

  zvctllog::RecordReader reader(fd, &gStop);
  if (o.header) zvctllog::PrintHeader(stdout, o.format, o.relative);
  bool first = true;
  uint32_t firstMs = 0;
  zvctllog::Record record;
  zvctllog::ReadResult result = zvctllog::ReadResult::kEnd;
  for (;;) {
    // Whatever is printed is seen before the reader waits for more.
    if (o.follow && !reader.HasRecord() && fflush(stdout) != 0) break;
    result = reader.Next(&record);
    if (result == zvctllog::ReadResult::kRecord) {
      if ((o.pidGiven && record.pid != o.pid) || (o.tidGiven && record.tid != o.tid)) continue;
      if (first) firstMs = record.timeMs;
      first = false;
      // Stamps wrap every 2^32 ms and may go back a little between
      // threads: the difference is taken modulo 2^32, as a signed value.
      const uint32_t diff = record.timeMs - firstMs;
      const int64_t rel = diff <= INT32_MAX ? int64_t{diff} : int64_t{diff} - (int64_t{1} << 32);
      zvctllog::PrintRecord(stdout, o.format, record, o.relative ? &rel : nullptr);
      continue;
    }
    if (result != zvctllog::ReadResult::kEnd && result != zvctllog::ReadResult::kPartial) break;
    if (!waitAtEnd || gStop) break;
    // A partial record waits here for the rest of its bytes.
    const timespec pause = {0, kFollowPollNs};
    nanosleep(&pause, nullptr);
    if (gStop) break;
    if (OutputGone()) return EndForGoneOutput();
    if (!RewindIfTruncated(name, fd, &reader)) {
      result = zvctllog::ReadResult::kError;
      break;
    }
  }
  const int readErrno = errno;
  if (fflush(stdout) != 0 || ferror(stdout)) {
    return Fail(std::string("cannot write output: ") + strerror(errno));
  }
  if (gStop) return 0;
  switch (result) {
    case zvctllog::ReadResult::kError:
      return Fail("cannot read " + name + ": " + strerror(readErrno));
    case zvctllog::ReadResult::kPartial:
      ReportPartial(name, reader);
      return kExitPartial;
    default:
      return 0;
  }
}
