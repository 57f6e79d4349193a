// The gated trace: the one way rotation, pacing and the decider report.
//
//   ZV_TRACE(16, "H263 RotateYUVPlanesByMountAngle: %d", mountAngle);
//
// traces under priority bit 16 (or 2) with the Android-log text written at
// the call, where a reader of the subsystem finds it, and with none, one or
// two values. The statement defines its own diagnostic record in place, so
// the record's `line` and `file` name it; keep it on one line (see
// ZV_DIAG_RECORD). The record's format is the text in double quotes behind
// "[REVIZE] %d %d ", the process and thread id.
//
// A disabled trace costs one test of logPriorityValue and no call; the send
// itself is out of line. The diagnostic service gets the record and the raw
// values (it formats nothing here); the Android log gets the text formatted
// with the values at their own widths. The text is checked against the
// values at compile time, as the Android-log funnel declares its format.
// Both outputs keep errno, so a trace leaves it as it found it.
//
// Lock order: the send takes log_write_mutex around the id calls and the
// send only, and it is always the innermost lock. Never trace while holding it.
#ifndef ZV_SRC_ZVLOG_TRACE_H
#define ZV_SRC_ZVLOG_TRACE_H

#include <stdint.h>

#include "outlets/android_log.h"
#include "outlets/diag_service.h"
#include "zvutils.h"

namespace zv {

// Priority bits of logPriorityValue used by the library's traces.
constexpr uint16_t kTraceBit2 = 0x02;
constexpr uint16_t kTraceBit16 = 0x10;

namespace trace_detail {
// Out-of-line bodies: diagnostic send (if registered), then the Android line
// (if mirroring). One overload per value shape the library traces; `text` is
// the Android line's format, which ZV_TRACE has checked against the values.
void Emit(const DiagMsgDesc *record, const char *text);
void Emit(const DiagMsgDesc *record, const char *text, int32_t value);
void Emit(const DiagMsgDesc *record, const char *text, uint64_t value);  // diag: low 32 bits
void Emit(const DiagMsgDesc *record, const char *text, int32_t a, int32_t b);
void Emit(const DiagMsgDesc *record, const char *text, uint32_t a, uint32_t b);
}  // namespace trace_detail

}  // namespace zv

// The diagnostic format that quotes a trace's Android-log text.
#define ZV_TRACE_FORMAT(text) "[" ZV_TRACE_TAG "] %d %d \"" text "\""

// ZV_TRACE(bit, text[, value[, value]]): bit is 2 or 16, text a string
// literal; values must have exactly one of the overloaded types above.
#define ZV_TRACE(bit, ...)                                                     \
  ((::logPriorityValue & ::zv::kTraceBit##bit) == 0                            \
       ? static_cast<void>(0)                                                  \
       : (ZV_TRACE_CHECK_(__VA_ARGS__),                                        \
          ::zv::trace_detail::Emit(                                            \
              ZV_DIAG_RECORD(::zv::diag::kMaskPrint,                           \
                             ZV_TRACE_FORMAT(ZV_TRACE_TEXT_(__VA_ARGS__, ~))), \
              __VA_ARGS__)))
// The Android line's funnel call, compiled but never made: the compiler
// checks the text against the values, and no code comes of it.
#define ZV_TRACE_CHECK_(...) \
  static_cast<void>(sizeof(decltype(::zv::AndroidLog(::zv::LogTag::kTrace, __VA_ARGS__)) *))
#define ZV_TRACE_TEXT_(text, ...) text

#endif  // ZV_SRC_ZVLOG_TRACE_H
