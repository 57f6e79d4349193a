// The gated trace: the one way rotation, pacing and the decider report.
//
// A disabled trace costs one test of logPriorityValue and no call; the send
// itself is out of line. The diagnostic service gets the record and the raw
// values (it formats nothing here); the Android log gets the record's text
// formatted with the values at their own widths.
//
// Lock order: the send takes log_write_mutex around the id calls and the
// send only, and it is always the innermost lock. Never trace while holding it.
#ifndef ZV_SRC_ZVLOG_TRACE_H
#define ZV_SRC_ZVLOG_TRACE_H

#include <stdint.h>

#include "zv_platform/diag_lsm.h"
#include "zvutils.h"

namespace zv {

// A trace's diagnostic record and the Android-log text it quotes.
struct TraceRecord {
  DiagMsgDesc diag;
  const char *text;
};

// Priority bits of logPriorityValue used by the library's traces.
constexpr uint16_t kTraceBit2 = 0x02;
constexpr uint16_t kTraceBit16 = 0x10;

namespace trace_detail {
// Out-of-line bodies: diagnostic send (if registered), then the Android line
// (if mirroring). One overload per value shape the library traces.
void Emit(const TraceRecord &rec);
void Emit(const TraceRecord &rec, int32_t value);
void Emit(const TraceRecord &rec, uint64_t value);  // diag gets the low 32 bits
void Emit(const TraceRecord &rec, int32_t a, int32_t b);
void Emit(const TraceRecord &rec, uint32_t a, uint32_t b);
}  // namespace trace_detail

// Trace(kTraceBit16, kTraceUvGeneric);  Trace(kTraceBit16, kTraceUv180, w, h);
// Values must have exactly one of the overloaded types above.
template <typename... Values>
inline void Trace(uint16_t bit, const TraceRecord &rec, Values... values) {
  if ((logPriorityValue & bit) == 0) return;
  trace_detail::Emit(rec, values...);
}

}  // namespace zv

#endif  // ZV_SRC_ZVLOG_TRACE_H
