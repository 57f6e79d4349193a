// One run of zvctllog: the input opened, its records printed to stdout.
#ifndef ZV_TOOLS_ZVCTLLOG_RUN_H
#define ZV_TOOLS_ZVCTLLOG_RUN_H

#include <string>

#include "zvctllog/options.h"

namespace zvctllog {

struct Input {
  int fd = -1;
  std::string name;  // in messages: the path, or "stdin"
  bool regular = false;
};

// Opens FILE (or takes stdin) and refuses a folder before anything is
// printed. Returns -1 to go on, otherwise the exit status (reported).
int OpenInput(const Options &options, Input *input);

// Prints the records, and with --follow those that come later, until the
// input ends, a signal stops it or the output fails; the exit status.
int PrintRecords(const Options &options, const Input &input);

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_RUN_H
