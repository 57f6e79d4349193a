// zvLogEventSimple: builds "<prefix>| value || pid || tid |<text>" and routes it.
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "zvlog/bounded_text.h"
#include "zvutils.h"

extern "C" {

void zvLogEventSimple(int32_t priority, const char *prefix, int32_t value, const char *format,
                      ...) {
  if (format == nullptr) return;
  if (prefix == nullptr) prefix = "";

  pthread_mutex_lock(&log_write_mutex);

  // The prefix passes through its own 128-byte buffer: that is what cuts it
  // to 127 bytes, leaving the numeric fields room they never lose.
  char prefixBuf[128];
  char line[512];
  zv::CopyBounded(prefixBuf, sizeof prefixBuf, prefix);
  size_t len = zv::CopyBounded(line, sizeof line, prefixBuf);
  len = zv::AppendFormat(line, sizeof line, len, "| %d |", value);
  len = zv::AppendFormat(line, sizeof line, len, "| %d |", static_cast<int>(getpid()));
  len = zv::AppendFormat(line, sizeof line, len, "| %d |", static_cast<int>(gettid()));

  va_list args;
  va_start(args, format);
  zv::AppendFormatV(line, sizeof line, len, format, args);
  va_end(args);

  zvLogPrint(priority, line);
  pthread_mutex_unlock(&log_write_mutex);
}

void zvLogEventRecord(void) {}

}  // extern "C"
