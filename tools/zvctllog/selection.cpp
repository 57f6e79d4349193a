#include "zvctllog/selection.h"

namespace zvctllog {

bool Filter::Selects(const Record &record) const {
  return (!pidGiven || record.pid == pid) && (!tidGiven || record.tid == tid);
}

int64_t RelativeTime::Of(uint32_t timeMs) {
  if (!started_) firstMs_ = timeMs;
  started_ = true;
  const uint32_t diff = timeMs - firstMs_;
  return diff <= INT32_MAX ? int64_t{diff} : int64_t{diff} - (int64_t{1} << 32);
}

}  // namespace zvctllog
