// The library's one way to the Android log. Every line is written here, at
// the error priority, under one of the library's tags; the format stays at
// the call, where the compiler checks it against the arguments. errno is
// kept, as liblog's own print keeps it.
#ifndef ZV_SRC_OUTLETS_ANDROID_LOG_H
#define ZV_SRC_OUTLETS_ANDROID_LOG_H

#include <stdarg.h>
#include <stdint.h>

// The tag of the gated traces and the initialisation report, which the
// traces' diagnostic records name too.
#define ZV_TRACE_TAG "REVIZE"

namespace zv {

enum class LogTag : uint8_t {
  kTrace,    // ZV_TRACE_TAG
  kRouting,  // "ZARer": the texts zvLogPrint routes
  kChannel,  // "Diag_Lib": the diagnostic channel's registration lines
};

// One line, formatted as __android_log_print formats it and cut where it
// cuts.
void AndroidLog(LogTag tag, const char *format, ...) __attribute__((format(printf, 2, 3)));
void AndroidLogV(LogTag tag, const char *format, va_list args)
    __attribute__((format(printf, 2, 0)));

}  // namespace zv

#endif  // ZV_SRC_OUTLETS_ANDROID_LOG_H
