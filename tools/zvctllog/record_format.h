// The three ways zvctllog prints records: an aligned table for people, CSV
// with a header line, and one JSON object per line.
#ifndef ZV_TOOLS_ZVCTLLOG_RECORD_FORMAT_H
#define ZV_TOOLS_ZVCTLLOG_RECORD_FORMAT_H

#include <stdio.h>

#include "control_log_reader.h"

namespace zvctllog {

enum class Format { kTable, kCsv, kJson };

// Printed once before the first record (nothing for JSON lines).
void PrintHeader(FILE *out, Format format);
void PrintRecord(FILE *out, Format format, const Record &record);

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_RECORD_FORMAT_H
