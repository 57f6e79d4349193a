// Compiled alone by check_trace_formats.cmake, never linked: with
// ZV_PROBE_CASE 0 every trace matches its values and the file compiles; each
// other case is one trace whose text and values disagree, which must not.
#include "zvlog/trace.h"

#ifndef ZV_PROBE_CASE
#error "ZV_PROBE_CASE must choose a trace"
#endif

void Probe(int32_t value, uint32_t count, uint64_t ms) {
#if ZV_PROBE_CASE == 0
  ZV_TRACE(16, "no value");
  ZV_TRACE(16, "angle %d", value);
  ZV_TRACE(2, "waiting for timedlock %lu ms", ms);
  ZV_TRACE(16, "width %d, height %d", value, value);
  ZV_TRACE(16, "Qdn %u Tqd %u", count, count);
#elif ZV_PROBE_CASE == 1
  ZV_TRACE(2, "waiting for timedlock %d ms", ms);  // 64-bit value, int conversion
#elif ZV_PROBE_CASE == 2
  ZV_TRACE(16, "width %d, height %d", value);  // a value short
#elif ZV_PROBE_CASE == 3
  ZV_TRACE(16, "no value", value);  // a value too many
#elif ZV_PROBE_CASE == 4
  ZV_TRACE(16, "angle %s", value);  // a string conversion of an integer
#endif
  (void)value;
  (void)count;
  (void)ms;
}
