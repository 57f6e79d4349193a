#include "zvctllog/options.h"

#include <stdint.h>

#include "common/command_line.h"
#include "common/number_text.h"

namespace zvctllog {
namespace {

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
    "                   file truncated or rewritten under it is reported and\n"
    "                   read again from its start. Ends on SIGINT or SIGTERM,\n"
    "                   when a piped input closes, or when the output's\n"
    "                   reader has gone, whatever the input\n"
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

// One option into the options; a refusal's message, or "".
std::string Take(int c, const std::string &value, Options *o, bool *formatGiven) {
  switch (c) {
    case kTable:
    case kCsv:
    case kJson:
      if (*formatGiven) return "give at most one of --table, --csv, --json";
      *formatGiven = true;
      o->format = c == kCsv ? Format::kCsv : c == kJson ? Format::kJson : Format::kTable;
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
      (c == 'p' ? o->filter.pid : o->filter.tid) = static_cast<int32_t>(id);
      (c == 'p' ? o->filter.pidGiven : o->filter.tidGiven) = true;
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

}  // namespace

int Fail(const std::string &message) { return zvtool::Fail(kTool, message); }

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

}  // namespace zvctllog
