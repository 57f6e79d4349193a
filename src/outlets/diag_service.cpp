#include "outlets/diag_service.h"

#include <string.h>

#include "outlets/errno_kept.h"

namespace zv {
namespace diag {
namespace {

constexpr uint32_t kHeaderBytes = 12;

}  // namespace

void SendIds(const DiagMsgDesc *record, uint32_t pid, uint32_t tid) {
  const ErrnoKept kept;
  msg_send_2(record, pid, tid);
}

void SendIds(const DiagMsgDesc *record, uint32_t pid, uint32_t tid, uint32_t value) {
  const ErrnoKept kept;
  msg_send_3(record, pid, tid, value);
}

void SendWide(const DiagMsgDesc *record, int64_t pid, int64_t tid, int64_t a, int64_t b) {
  const ErrnoKept kept;
  msg_send_var(record, 4, pid, tid, a, b);
}

void SendFormatted(const DiagMsgDesc *record, int64_t pid, int64_t tid, int64_t a, int64_t b) {
  const ErrnoKept kept;
  msg_sprintf(record, pid, tid, a, b);
}

void SendText(const DiagMsgDesc *record, const char *text) {
  const ErrnoKept kept;
  msg_sprintf(record, text);
}

void SendPacket(uint32_t code, const void *data, uint32_t length) {
  // A length whose total wraps 32 bits would get a buffer shorter than the
  // payload: drop it instead.
  if (length > UINT32_MAX - kHeaderBytes) return;
  const ErrnoKept kept;
  auto *buffer = static_cast<uint8_t *>(log_alloc(code, length + kHeaderBytes));
  if (buffer == nullptr) return;
  if (length != 0) memcpy(buffer + kHeaderBytes, data, length);
  log_commit(buffer);
}

int Register() { return Diag_LSM_Init(nullptr); }

int Deregister() { return Diag_LSM_DeInit(); }

}  // namespace diag
}  // namespace zv
