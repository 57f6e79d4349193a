/*
 * Prints records as a table, CSV or JSON lines. PrintHeader and PrintRecord share the names and
 * widths below, so a change to a column has to be made in both.
 */
#include "zvctllog/record_format.h"

#include <inttypes.h>

namespace zvctllog {
namespace {

// Entry 0 is the time; entries 1 to 7 must keep the order of `rest` in PrintRecord, or values
// appear under the wrong names.
const char *const kNames[8] = {"time_ms", "pid",    "tid",    "value1",
                               "value2",  "value3", "value4", "value5"};
const char kRelativeName[] = "rel_ms";

// Wide enough for every 32-bit value, so columns line up without reading the
// whole file first: 4294967295 for the time, -2147483648 for the rest (and
// for a relative time, which lies within the signed 32-bit range).
constexpr int kTimeWidth = 10;
constexpr int kFieldWidth = 11;

}  // namespace

void PrintHeader(FILE *out, Format format, bool relative) {
  const char *time = relative ? kRelativeName : kNames[0];
  switch (format) {
    case Format::kTable:
      // The same width choice as in PrintRecord: a relative time may be negative and needs the
      // wider column.
      fprintf(out, "%*s", relative ? kFieldWidth : kTimeWidth, time);
      for (int i = 1; i < 8; ++i) fprintf(out, " %*s", kFieldWidth, kNames[i]);
      fputc('\n', out);
      break;
    case Format::kCsv:
      fputs(time, out);
      for (int i = 1; i < 8; ++i) fprintf(out, ",%s", kNames[i]);
      fputc('\n', out);
      break;
    // Each JSON object carries its own field names.
    case Format::kJson:
      break;
  }
}

void PrintRecord(FILE *out, Format format, const Record &r, const int64_t *relativeMs) {
  const int32_t rest[7] = {r.pid,      r.tid,      r.value[0], r.value[1],
                           r.value[2], r.value[3], r.value[4]};
  // Copied to long long because int64_t may be another type than %lld expects. The 0 for a null
  // pointer is not printed, since each format tests the pointer again.
  const long long rel = relativeMs != nullptr ? *relativeMs : 0;
  switch (format) {
    case Format::kTable:
      if (relativeMs != nullptr) {
        fprintf(out, "%*lld", kFieldWidth, rel);
      } else {
        fprintf(out, "%*" PRIu32, kTimeWidth, r.timeMs);
      }
      for (int32_t v : rest) fprintf(out, " %*" PRId32, kFieldWidth, v);
      break;
    case Format::kCsv:
      if (relativeMs != nullptr) {
        fprintf(out, "%lld", rel);
      } else {
        fprintf(out, "%" PRIu32, r.timeMs);
      }
      for (int32_t v : rest) fprintf(out, ",%" PRId32, v);
      break;
    case Format::kJson:
      if (relativeMs != nullptr) {
        fprintf(out, "{\"%s\":%lld", kRelativeName, rel);
      } else {
        fprintf(out, "{\"%s\":%" PRIu32, kNames[0], r.timeMs);
      }
      // rest[0] is the pid, named by kNames[1], hence the shift by one.
      for (int i = 0; i < 7; ++i) fprintf(out, ",\"%s\":%" PRId32, kNames[i + 1], rest[i]);
      fputc('}', out);
      break;
  }
  // Ends the record in all three formats.
  fputc('\n', out);
}

}  // namespace zvctllog
