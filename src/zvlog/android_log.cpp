#include "zvlog/android_log.h"

#include <android/log.h>
#include <stdarg.h>
#include <stdio.h>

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

void AndroidLog(LogTag tag, const char *format, ...) {
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  __android_log_print(ANDROID_LOG_ERROR, TagText(tag), "%s", line);
}

}  // namespace zv
