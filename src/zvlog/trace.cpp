#include "trace.h"

#include <android/log.h>
#include <pthread.h>
#include <unistd.h>

namespace zv {
namespace trace_detail {
namespace {

constexpr const char kTag[] = "REVIZE";

// bInit_Success is read once, before the lock, as a plain byte. A trace must
// not run concurrently with zvLogInit or zvLogDeInit (the header requires
// them to run alone): they create and destroy log_write_mutex itself, so no
// order of this read and the lock would make such a race safe.
template <typename Send>
inline void SendLocked(Send send) {
  if (bInit_Success == 0) return;
  pthread_mutex_lock(&log_write_mutex);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  const uint32_t tid = static_cast<uint32_t>(gettid());
  send(pid, tid);
  pthread_mutex_unlock(&log_write_mutex);
}

inline bool Mirroring() { return adbLogPropertyValue != 0; }

}  // namespace

void Emit(const TraceRecord &rec) {
  SendLocked([&](uint32_t pid, uint32_t tid) { msg_send_2(&rec.diag, pid, tid); });
  if (Mirroring()) __android_log_print(ANDROID_LOG_ERROR, kTag, "%s", rec.text);
}

void Emit(const TraceRecord &rec, int32_t value) {
  SendLocked([&](uint32_t pid, uint32_t tid) {
    msg_send_3(&rec.diag, pid, tid, static_cast<uint32_t>(value));
  });
  if (Mirroring()) __android_log_print(ANDROID_LOG_ERROR, kTag, rec.text, value);
}

void Emit(const TraceRecord &rec, uint64_t value) {
  SendLocked([&](uint32_t pid, uint32_t tid) {
    msg_send_3(&rec.diag, pid, tid, static_cast<uint32_t>(value));
  });
  if (Mirroring()) {
    __android_log_print(ANDROID_LOG_ERROR, kTag, rec.text, static_cast<unsigned long>(value));
  }
}

// Two values go through msg_send_var: process id, thread id and both values,
// each widened to 64 bits (the signed ones sign-extended, the unsigned ones
// zero-extended, which the cast to int64_t does for both).
template <typename T>
inline void EmitPair(const TraceRecord &rec, T a, T b) {
  SendLocked([&](uint32_t pid, uint32_t tid) {
    msg_send_var(&rec.diag, 4, static_cast<int64_t>(static_cast<int32_t>(pid)),
                 static_cast<int64_t>(static_cast<int32_t>(tid)), static_cast<int64_t>(a),
                 static_cast<int64_t>(b));
  });
  if (Mirroring()) __android_log_print(ANDROID_LOG_ERROR, kTag, rec.text, a, b);
}

void Emit(const TraceRecord &rec, int32_t a, int32_t b) { EmitPair(rec, a, b); }
void Emit(const TraceRecord &rec, uint32_t a, uint32_t b) { EmitPair(rec, a, b); }

}  // namespace trace_detail
}  // namespace zv
