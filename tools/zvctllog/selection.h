// Which records a run prints, and the relative time it prints them with.
#ifndef ZV_TOOLS_ZVCTLLOG_SELECTION_H
#define ZV_TOOLS_ZVCTLLOG_SELECTION_H

#include <stdint.h>

#include "zvctllog/control_log_reader.h"

namespace zvctllog {

// --pid and --tid: a record is printed when it matches every id given.
struct Filter {
  bool pidGiven = false, tidGiven = false;
  int32_t pid = 0, tid = 0;

  bool Selects(const Record &record) const;
};

// Milliseconds since the first stamp it was given. Stamps wrap every 2^32
// ms and may go back a little between threads: the difference is taken
// modulo 2^32, as a signed 32-bit value.
class RelativeTime {
 public:
  int64_t Of(uint32_t timeMs);

 private:
  bool started_ = false;
  uint32_t firstMs_ = 0;
};

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_SELECTION_H
