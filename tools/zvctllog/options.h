// zvctllog's command line: what a run was asked to do.
#ifndef ZV_TOOLS_ZVCTLLOG_OPTIONS_H
#define ZV_TOOLS_ZVCTLLOG_OPTIONS_H

#include <stdint.h>

#include <string>

#include "zvctllog/record_format.h"
#include "zvctllog/selection.h"

namespace zvctllog {

constexpr int kExitPartial = 1;

struct Options {
  Format format = Format::kTable;
  bool follow = false;
  Filter filter;
  bool relative = false;
  bool header = true;
  const char *path = nullptr;  // null: stdin
};

// Returns -1 to go on, otherwise the exit status (after --help, --version
// or a refusal, which is reported).
int ParseOptions(int argc, char **argv, Options *options);

// "zvctllog: MESSAGE" on stderr; the exit status for it.
int Fail(const std::string &message);

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_OPTIONS_H
