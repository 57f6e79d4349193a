/*
 * Records what the library hands to the diagnostic client and the Android log, and answers with
 * results a test has chosen. Most of the C entry points near the end build a DiagCall and pass it
 * to Record(), which stamps it with the lock state and a sequence number; log lines get the same
 * stamps in CaptureLogger(). Tests read the recordings back as copies, so they can walk them
 * without holding g_mutex. ResetLibraryState() brings both the library and the recordings back to
 * the start between tests.
 */
#include "tests/fakes/fake_platform.h"

#include <android/log.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <map>
#include <mutex>

#include "host/diag_format.h"
#include "zv_platform/properties.h"
#include "zvutils.h"

namespace fake {
namespace {

std::mutex g_mutex;
std::vector<DiagCall> g_calls;
// Reset() leaves this running, so compare numbers with each other and don't expect a test to start
// at 1.
uint64_t g_seq = 0;  // guarded by g_mutex
std::vector<LogLine> g_lines;
std::map<std::string, std::string> g_props;
int g_register_result = 1;
int g_register_errno = 0;
int g_deregister_result = 1;
int g_deregister_errno = 0;
bool g_alloc_fails = false;
// Atomic because property_get() reads it after giving up g_mutex.
std::atomic<int> g_errno_after_call{0};

void ClobberErrno() {
  const int err = g_errno_after_call.load(std::memory_order_relaxed);
  if (err != 0) errno = err;
}

void Record(DiagCall call) {
  // Sampled before g_mutex is taken, so the probe of the library's lock is never nested inside the
  // fake's own.
  call.logLockHeld = LogLockHeld();
  std::lock_guard<std::mutex> lock(g_mutex);
  call.seq = ++g_seq;
  g_calls.push_back(std::move(call));
  // Last, because growing the vector may allocate and change errno.
  ClobberErrno();
}

void CaptureLogger(const struct __android_logger_data *data, const char *message) {
  const bool held = LogLockHeld();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.push_back(
      {data->priority, data->tag != nullptr ? data->tag : "", message, held, ++g_seq});
  ClobberErrno();
}

// Hooks the logger during static initialization, before any test runs. It is defined after
// g_lines, so the vector exists by the time a line can arrive.
struct Installer {
  Installer() { __android_log_set_logger(CaptureLogger); }
} g_installer;

// Replays integers already collected. It keeps only a reference, so the vector must outlive it;
// reading past the end gives 0.
struct RecordingArrayArgs {
  const std::vector<int64_t> &values;
  size_t next = 0;
  int64_t NextInt() { return next < values.size() ? values[next++] : 0; }
  const char *NextText() { return ""; }
};

// Takes arguments as the formatter asks for them and notes the integers on the way. Text arguments
// show up only in the expanded text, not in values.
struct RecordingVaArgs {
  va_list *ap;
  std::vector<int64_t> *values;
  int64_t NextInt() {
    const int64_t v = va_arg(*ap, int64_t);
    values->push_back(v);
    return v;
  }
  const char *NextText() { return va_arg(*ap, const char *); }
};

std::string Expand(const DiagMsgDesc *desc, const std::vector<int64_t> &values) {
  char out[2048];
  RecordingArrayArgs args{values};
  zv_host::FormatDiagMessage(out, sizeof out, desc->format, args);
  return out;
}

void RecordSend(DiagKind kind, const DiagMsgDesc *desc, uint32_t count,
                std::vector<int64_t> values) {
  DiagCall call{kind, desc, count, values, Expand(desc, values), 0, 0, {}};
  Record(std::move(call));
}

}  // namespace

bool LogLockHeld() {
  // A trylock cannot block, so this also works inside a call made with the mutex held, where a
  // plain lock would hang.
  if (pthread_mutex_trylock(&log_write_mutex) != 0) return true;
  pthread_mutex_unlock(&log_write_mutex);
  return false;
}

void Reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
  g_lines.clear();
  g_props.clear();
  g_register_result = 1;
  g_register_errno = 0;
  g_deregister_result = 1;
  g_deregister_errno = 0;
  g_alloc_fails = false;
  g_errno_after_call = 0;
}

void SetRegisterResult(int result, int err) {
  g_register_result = result;
  g_register_errno = err;
}
void SetDeregisterResult(int result, int err) {
  g_deregister_result = result;
  g_deregister_errno = err;
}
void SetAllocFails(bool fails) { g_alloc_fails = fails; }
void SetErrnoAfterEveryCall(int err) { g_errno_after_call = err; }
void SetProperty(const char *key, const char *value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_props[key] = value;
}

std::vector<DiagCall> DiagCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}

std::vector<DiagCall> DiagSends() {
  std::vector<DiagCall> sends;
  for (auto &c : DiagCalls()) {
    if (c.kind == DiagKind::kSend2 || c.kind == DiagKind::kSend3 || c.kind == DiagKind::kSendVar ||
        c.kind == DiagKind::kSprintf) {
      sends.push_back(c);
    }
  }
  return sends;
}

std::string QuotedText(const DiagCall &send) {
  static const std::string kHead = "[REVIZE] %d %d \"";
  if (send.desc == nullptr || send.desc->format == nullptr) return "";
  const std::string format = send.desc->format;
  // The head is 16 characters long and itself ends in a quote, so a format no longer than that has
  // no closing quote of its own. With abc quoted the format has 20 characters, and 20 - 16 - 1 = 3
  // are returned.
  if (format.size() <= kHead.size() || format.compare(0, kHead.size(), kHead) != 0 ||
      format.back() != '"') {
    return "";
  }
  return format.substr(kHead.size(), format.size() - kHead.size() - 1);
}

std::vector<LogLine> LogLines() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

std::vector<LogLine> LogLinesWithTag(const char *tag) {
  std::vector<LogLine> out;
  for (auto &l : LogLines()) {
    if (l.tag == tag) out.push_back(l);
  }
  return out;
}

void ResetLibraryState() {
  // Deregister before the variables are cleared; a failure aborts, since later tests would not
  // start from the load state.
  if (zvLogDiagDeInit() != 0) abort();
  logPriorityValue = 0;
  adbLogPropertyValue = 0;
  bInit_Success = 0;
  m_Qdn = 0;
  m_Tqd = 0;
  m_Alpha = 0.0f;
  // Only forgets the stream; closing it stays with the test that opened it.
  fpControlLogs = nullptr;
  imagesSendState = 0;
  // Last, so that whatever the steps above recorded is wiped too.
  Reset();
}

}  // namespace fake

using fake::DiagCall;
using fake::DiagKind;

extern "C" {

int Diag_LSM_Init(void *unused) {
  DiagCall call{DiagKind::kInit, nullptr, 0, {}, unused == nullptr ? "null" : "non-null", 0, 0, {}};
  fake::Record(std::move(call));
  // Set after Record(), which may itself change errno.
  errno = fake::g_register_errno;
  return fake::g_register_result;
}

int Diag_LSM_DeInit(void) {
  fake::Record({DiagKind::kDeInit, nullptr, 0, {}, "", 0, 0, {}});
  errno = fake::g_deregister_errno;
  return fake::g_deregister_result;
}

void msg_send_2(const DiagMsgDesc *desc, uint32_t a1, uint32_t a2) {
  // Through int32_t, so 0xFFFFFFFF is recorded as -1 and not as 4294967295.
  fake::RecordSend(DiagKind::kSend2, desc, 2, {static_cast<int32_t>(a1), static_cast<int32_t>(a2)});
}

void msg_send_3(const DiagMsgDesc *desc, uint32_t a1, uint32_t a2, uint32_t a3) {
  fake::RecordSend(DiagKind::kSend3, desc, 3,
                   {static_cast<int32_t>(a1), static_cast<int32_t>(a2), static_cast<int32_t>(a3)});
}

void msg_send_var(const DiagMsgDesc *desc, uint32_t count, ...) {
  std::vector<int64_t> values;
  va_list ap;
  va_start(ap, count);
  // Reads each argument as 64 bits wide and stops at 16; count is still recorded as passed.
  for (uint32_t i = 0; i < count && i < 16; ++i) values.push_back(va_arg(ap, int64_t));
  va_end(ap);
  fake::RecordSend(DiagKind::kSendVar, desc, count, values);
}

void msg_sprintf(const DiagMsgDesc *desc, ...) {
  std::vector<int64_t> values;
  char out[2048];
  va_list ap;
  va_start(ap, desc);
  fake::RecordingVaArgs args{&ap, &values};
  // No count is passed here, so the format alone decides how many arguments are read.
  zv_host::FormatDiagMessage(out, sizeof out, desc->format, args);
  va_end(ap);
  fake::Record({DiagKind::kSprintf, desc, 0, values, out, 0, 0, {}});
}

void *log_alloc(uint32_t code, uint32_t length) {
  // Recorded before the refusal check, so a refused request still shows up as an alloc.
  fake::Record({DiagKind::kAlloc, nullptr, 0, {}, "", code, length, {}});
  if (fake::g_alloc_fails) return nullptr;
  // Header bytes pre-filled so a test sees whether the library touched them.
  auto *buffer = static_cast<uint8_t *>(malloc(length));
  memset(buffer, 0xA5, length);
  return buffer;
}

void log_commit(void *buffer) {
  // The fake's buffers carry no length: the last alloc tells it.
  uint32_t length = 0;
  uint32_t code = 0;
  // Runs to the end so the latest alloc wins; each commit must therefore follow its own alloc with
  // no other in between.
  for (auto &c : fake::DiagCalls()) {
    if (c.kind == DiagKind::kAlloc) {
      length = c.length;
      code = c.code;
    }
  }
  const auto *bytes = static_cast<const uint8_t *>(buffer);
  fake::Record({DiagKind::kCommit,
                nullptr,
                0,
                {},
                "",
                code,
                length,
                std::vector<uint8_t>(bytes, bytes + length)});
  // The commit takes ownership of the buffer; its bytes were copied into the record first.
  free(buffer);
}

int property_get(const char *key, char *value, const char *default_value) {
  std::string v;
  {
    std::lock_guard<std::mutex> lock(fake::g_mutex);
    auto it = fake::g_props.find(key);
    if (it != fake::g_props.end()) v = it->second;
  }
  // A property set to an empty string counts as unset and takes the default.
  if (v.empty()) v = default_value != nullptr ? default_value : "";
  // Leaves room for the terminator, so text and terminator fit a buffer of PROP_VALUE_MAX bytes.
  if (v.size() > PROP_VALUE_MAX - 1) v.resize(PROP_VALUE_MAX - 1);
  memcpy(value, v.c_str(), v.size() + 1);
  fake::ClobberErrno();
  return static_cast<int>(v.size());
}

}  // extern "C"
