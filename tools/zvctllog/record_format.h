// The three ways zvctllog prints records: an aligned table for people, CSV
// with a header line, and one JSON object per line.
#ifndef ZV_TOOLS_ZVCTLLOG_RECORD_FORMAT_H
#define ZV_TOOLS_ZVCTLLOG_RECORD_FORMAT_H

#include <stdint.h>
#include <stdio.h>

#include "zvctllog/control_log_reader.h"

namespace zvctllog {

enum class Format { kTable, kCsv, kJson };

// Printed once before the first record (nothing for JSON lines). With
// `relative`, the time column is rel_ms instead of time_ms.
void PrintHeader(FILE *out, Format format, bool relative);
// `relativeMs` non-null: printed in place of the record's time.
void PrintRecord(FILE *out, Format format, const Record &record, const int64_t *relativeMs);

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_RECORD_FORMAT_H
