/*
 * Defines the property, diagnostic and packet-log functions that the logging code links against,
 * and hooks liblog, so that output lands in the one global g. A target calls Reset before each
 * input, runs the code, then reads g; the first Reset also installs the hook.
 */
#include "capture_platform.h"

#include <android/log.h>
#include <stdarg.h>
#include <string.h>

#include "zv_platform/diag_lsm.h"
#include "zv_platform/properties.h"

namespace capture {

Captured g;

namespace {
// size must be at least 1, as size - 1 would wrap at 0. Longer text is cut: a 32-byte tag keeps 31
// characters and the NUL.
void CopyText(char *dst, size_t size, const char *src) {
  if (src == nullptr) src = "";
  const size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

void Logger(const struct __android_logger_data *data, const char *message) {
  ++g.androidLines;
  CopyText(g.androidTag, sizeof g.androidTag, data->tag);
  CopyText(g.android, sizeof g.android, message);
}
}  // namespace

void Reset() {
  static bool installed = false;
  if (!installed) {
    __android_log_set_logger(Logger);
    installed = true;
  }
  memset(&g, 0, sizeof g);
}

}  // namespace capture

extern "C" {

int property_get(const char *, char *value, const char *default_value) {
  capture::CopyText(value, PROP_VALUE_MAX, default_value);
  return static_cast<int>(strlen(value));
}

int Diag_LSM_Init(void *) { return 1; }
int Diag_LSM_DeInit(void) { return 1; }
void msg_send_2(const DiagMsgDesc *, uint32_t, uint32_t) { ++capture::g.diagSends; }
void msg_send_3(const DiagMsgDesc *, uint32_t, uint32_t, uint32_t) { ++capture::g.diagSends; }
void msg_send_var(const DiagMsgDesc *, uint32_t, ...) { ++capture::g.diagSends; }

void msg_sprintf(const DiagMsgDesc *desc, ...) {
  // Only "%s" guarantees that the first variadic argument is a text pointer, so other formats are
  // counted unread.
  if (strcmp(desc->format, "%s") != 0) {
    ++capture::g.diagSends;
    return;
  }
  va_list ap;
  va_start(ap, desc);
  const char *text = va_arg(ap, const char *);
  va_end(ap);
  ++capture::g.diagTexts;
  capture::g.diagMask = desc->mask;
  capture::CopyText(capture::g.diag, sizeof capture::g.diag, text);
}

void *log_alloc(uint32_t, uint32_t length) {
  static unsigned char buffer[1 << 16];
  // Every call shares this buffer, so a new packet overwrites the last; 65537 bytes gets null.
  return length <= sizeof buffer ? buffer : nullptr;
}
void log_commit(void *) {}

}  // extern "C"
