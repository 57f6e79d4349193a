// The control-log file format: a headerless run of 32-byte records, every
// field a native-endian (little-endian on the target) 32-bit integer.
#ifndef ZV_SRC_ZVLOG_CONTROL_LOG_RECORD_H
#define ZV_SRC_ZVLOG_CONTROL_LOG_RECORD_H

#include <stddef.h>
#include <stdint.h>

namespace zv {

struct ControlLogRecord {
  uint32_t timeMs;  // CLOCK_MONOTONIC milliseconds, low 32 bits (wraps every ~49.7 days)
  int32_t processId;
  int32_t threadId;
  int32_t value[5];
};

static_assert(sizeof(ControlLogRecord) == 32, "control-log record is 32 bytes");
static_assert(offsetof(ControlLogRecord, processId) == 4, "layout");
static_assert(offsetof(ControlLogRecord, threadId) == 8, "layout");
static_assert(offsetof(ControlLogRecord, value) == 12, "layout");

}  // namespace zv

#endif  // ZV_SRC_ZVLOG_CONTROL_LOG_RECORD_H
