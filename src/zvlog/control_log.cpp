// zvControlLogging: one 32-byte record per call, appended with one fwrite.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "zvlog/control_log_record.h"
#include "zvutils.h"

FILE *fpControlLogs = nullptr;

extern "C" void zvControlLogging(int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                                 int32_t value5) {
  FILE *stream = fpControlLogs;  // read once: the caller may clear it later
  if (stream == nullptr) return;
  zv::ControlLogRecord record;
  record.timeMs = static_cast<uint32_t>(getCurrentSystemTime(nullptr));
  record.processId = static_cast<int32_t>(getpid());
  record.threadId = static_cast<int32_t>(gettid());
  record.value[0] = value1;
  record.value[1] = value2;
  record.value[2] = value3;
  record.value[3] = value4;
  record.value[4] = value5;
  // One write of the whole record: the stream's lock keeps concurrent
  // records from interleaving.
  fwrite(&record, 1, sizeof record, stream);
}
