// zvctllog: prints the records of a control-log file.
//
// Exit status: 0 every byte was a whole record; 1 the records were printed but
// the file ends in a partial record (reported on stderr with its size);
// 2 usage error, unreadable input or unwritable output.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "control_log_reader.h"
#include "record_format.h"

namespace {

constexpr int kExitPartial = 1;
constexpr int kExitFailure = 2;

const char kUsage[] =
    "Usage: zvctllog [--table | --csv | --json] [FILE]\n"
    "Prints the 32-byte records of a control-log file written through\n"
    "zvControlLogging: time in ms (unsigned), pid, tid and value1..value5\n"
    "(signed), each a little-endian 32-bit field. FILE omitted or '-': stdin.\n"
    "\n"
    "  --table     aligned columns with a header line (default)\n"
    "  --csv       comma-separated, with a header line\n"
    "  --json      one JSON object per record and line\n"
    "  -h, --help  this text\n"
    "\n"
    "A file that ends in a partial record: the whole records are printed and\n"
    "the partial one is reported on stderr with its size, offset and bytes.\n"
    "\n"
    "Exit status: 0 all records whole; 1 trailing partial record;\n"
    "2 usage error, unreadable input or unwritable output.\n";

int Fail(const std::string &message) {
  fprintf(stderr, "zvctllog: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace

int main(int argc, char **argv) {
  zvctllog::Format format = zvctllog::Format::kTable;
  const char *path = nullptr;
  bool formatGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsEnded && (arg == "--table" || arg == "--csv" || arg == "--json")) {
      if (formatGiven) return Fail("give at most one of --table, --csv, --json");
      formatGiven = true;
      format = arg == "--csv"    ? zvctllog::Format::kCsv
               : arg == "--json" ? zvctllog::Format::kJson
                                 : zvctllog::Format::kTable;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (path != nullptr) {
      return Fail("more than one FILE given (see --help)");
    } else {
      path = argv[i];
    }
  }

  const bool useStdin = path == nullptr || strcmp(path, "-") == 0;
  const std::string name = useStdin ? "stdin" : path;
  FILE *in = useStdin ? stdin : fopen(path, "rb");
  if (in == nullptr) return Fail("cannot open " + name + ": " + strerror(errno));

  zvctllog::RecordReader reader(in);
  zvctllog::PrintHeader(stdout, format);
  zvctllog::Record record;
  zvctllog::ReadResult result;
  while ((result = reader.Next(&record)) == zvctllog::ReadResult::kRecord) {
    zvctllog::PrintRecord(stdout, format, record);
  }
  const int readErrno = errno;
  if (fflush(stdout) != 0 || ferror(stdout)) {
    return Fail(std::string("cannot write output: ") + strerror(errno));
  }

  switch (result) {
    case zvctllog::ReadResult::kError:
      return Fail("cannot read " + name + ": " + strerror(readErrno));
    case zvctllog::ReadResult::kPartial: {
      std::string bytes;
      char hex[4];
      for (size_t i = 0; i < reader.partialSize(); ++i) {
        snprintf(hex, sizeof hex, i == 0 ? "%02x" : " %02x", reader.partial()[i]);
        bytes += hex;
      }
      fprintf(stderr,
              "zvctllog: %s: trailing partial record of %zu bytes at offset %llu (%s), after "
              "%llu whole records\n",
              name.c_str(), reader.partialSize(), static_cast<unsigned long long>(reader.offset()),
              bytes.c_str(),
              static_cast<unsigned long long>(reader.offset() / zvctllog::kRecordBytes));
      return kExitPartial;
    }
    default:
      return 0;
  }
}
