#include "outlets/android_log.h"

#include <android/log.h>
#include <stdio.h>

#include "outlets/errno_kept.h"

namespace zv {
namespace {

// liblog's own line buffer: __android_log_print keeps this many bytes less
// one, so a line formatted here first reaches the log unchanged.
constexpr size_t kLineBytes = 1024;

const char *TagText(LogTag tag) {
  switch (tag) {
    case LogTag::kTrace:
      return ZV_TRACE_TAG;
    case LogTag::kRouting:
      return "ZARer";
    case LogTag::kChannel:
      return "Diag_Lib";
  }
  return "";
}

}  // namespace

void AndroidLogV(LogTag tag, const char *format, va_list args) {
  // Both the formatting and the log may set errno.
  const ErrnoKept kept;
  char line[kLineBytes];
  vsnprintf(line, sizeof line, format, args);
  __android_log_print(ANDROID_LOG_ERROR, TagText(tag), "%s", line);
}

void AndroidLog(LogTag tag, const char *format, ...) {
  va_list args;
  va_start(args, format);
  AndroidLogV(tag, format, args);
  va_end(args);
}

}  // namespace zv
