#include "zvlog/trace.h"

#include <pthread.h>
#include <unistd.h>

namespace zv {
namespace trace_detail {
namespace {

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

void Emit(const DiagMsgDesc *record, const char *text) {
  SendLocked([&](uint32_t pid, uint32_t tid) { diag::SendIds(record, pid, tid); });
  if (Mirroring()) AndroidLog(LogTag::kTrace, "%s", text);
}

void Emit(const DiagMsgDesc *record, const char *text, int32_t value) {
  SendLocked([&](uint32_t pid, uint32_t tid) {
    diag::SendIds(record, pid, tid, static_cast<uint32_t>(value));
  });
  if (Mirroring()) AndroidLog(LogTag::kTrace, text, value);
}

void Emit(const DiagMsgDesc *record, const char *text, uint64_t value) {
  SendLocked([&](uint32_t pid, uint32_t tid) {
    diag::SendIds(record, pid, tid, static_cast<uint32_t>(value));
  });
  if (Mirroring()) AndroidLog(LogTag::kTrace, text, static_cast<unsigned long>(value));
}

// Two values: process id, thread id and both values, each widened to 64 bits
// (the signed ones sign-extended, the unsigned ones zero-extended, which the
// cast to int64_t does for both).
template <typename T>
inline void EmitPair(const DiagMsgDesc *record, const char *text, T a, T b) {
  SendLocked([&](uint32_t pid, uint32_t tid) {
    diag::SendWide(record, static_cast<int64_t>(static_cast<int32_t>(pid)),
                   static_cast<int64_t>(static_cast<int32_t>(tid)), static_cast<int64_t>(a),
                   static_cast<int64_t>(b));
  });
  if (Mirroring()) AndroidLog(LogTag::kTrace, text, a, b);
}

void Emit(const DiagMsgDesc *record, const char *text, int32_t a, int32_t b) {
  EmitPair(record, text, a, b);
}
void Emit(const DiagMsgDesc *record, const char *text, uint32_t a, uint32_t b) {
  EmitPair(record, text, a, b);
}

}  // namespace trace_detail
}  // namespace zv
