// The exported logging state, zvLogInit and zvLogDeInit.
#include "zvlog/lifecycle.h"

#include <stdlib.h>
#include <unistd.h>

#include "outlets/android_log.h"
#include "zv_platform/properties.h"
#include "zvlog/trace.h"
#include "zvutils.h"

// The initialisation report's text: the Android line's format, and quoted
// in the diagnostic record's.
#define ZV_INIT_REPORT_TEXT "enableImsADB %d, log_priority value %d"

uint16_t logPriorityValue = 0;
uint16_t adbLogPropertyValue = 0;
uint8_t bInit_Success = 0;
pthread_mutex_t log_write_mutex = PTHREAD_MUTEX_INITIALIZER;
char enableFileLogging[92] = {0};
uint32_t m_Qdn = 0;
uint32_t m_Tqd = 0;
float m_Alpha = 0.0f;

namespace zv {

pthread_mutex_t recorder_mutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

constexpr const char kReportFormat[] = ZV_TRACE_FORMAT(ZV_INIT_REPORT_TEXT);
constexpr uint32_t kReportMask = diag::kMaskError;

// atoi's answer without its undefined behaviour on out-of-range text: strtol
// clamps to the long range and the narrowing keeps the low bits, which is
// what the platform's atoi gives too.
int32_t ParseInt(const char *text) { return static_cast<int32_t>(strtol(text, nullptr, 10)); }

// Both mutexes start statically initialised, hence live. zvLogDeInit destroys
// them; only then may zvLogInit initialise them again: re-initialising a live
// mutex that another thread holds would corrupt it.
bool g_mutexes_live = true;

}  // namespace
}  // namespace zv

extern "C" {

void zvLogInit(int32_t logPriority) {
  char value[PROP_VALUE_MAX];

  property_get("persist.vendor.ims.vt.enableadb", value, "0");
  adbLogPropertyValue = static_cast<uint16_t>(zv::ParseInt(value));
  property_get("persist.vendor.ims.quality_threshold", value, "50");
  m_Tqd = static_cast<uint32_t>(zv::ParseInt(value));
  property_get("persist.vendor.ims.quality_prop_factor", value, "0.1");
  m_Alpha = static_cast<float>(atof(value));
  m_Qdn = 0;

  if (!zv::g_mutexes_live) {
    pthread_mutex_init(&log_write_mutex, nullptr);
    pthread_mutex_init(&zv::recorder_mutex, nullptr);
    zv::g_mutexes_live = true;
  }

  pthread_mutex_lock(&log_write_mutex);
  bInit_Success = zvLogDiagInit();
  pthread_mutex_unlock(&log_write_mutex);

  logPriorityValue = static_cast<uint16_t>(logPriority);

  // The report is not a gated trace: it always reaches the Android log, and
  // shows the switch before it is reduced to its lowest bit.
  const int adb = adbLogPropertyValue;
  zv::AndroidLog(zv::LogTag::kTrace, ZV_INIT_REPORT_TEXT, adb, logPriority);
  if (bInit_Success != 0) {
    pthread_mutex_lock(&log_write_mutex);
    const int64_t pid = getpid();
    const int64_t tid = gettid();
    zv::diag::SendFormatted(ZV_DIAG_RECORD(zv::kReportMask, zv::kReportFormat), pid, tid, adb,
                            logPriority);
    pthread_mutex_unlock(&log_write_mutex);
  }
  adbLogPropertyValue &= 1;
}

void zvLogDeInit(void) {
  pthread_mutex_lock(&log_write_mutex);
  bInit_Success = zvLogDiagDeInit();
  pthread_mutex_unlock(&log_write_mutex);
  pthread_mutex_destroy(&log_write_mutex);
  pthread_mutex_destroy(&zv::recorder_mutex);
  zv::g_mutexes_live = false;
}

}  // extern "C"
