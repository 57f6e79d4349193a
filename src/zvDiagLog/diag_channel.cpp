// The diagnostic channel: registration with the diagnostic service, text
// prints and log packets. No function here takes a lock.
#include <errno.h>
#include <string.h>

#include "zvDiagLog/diag_service.h"
#include "zvlog/android_log.h"
#include "zvutils.h"

namespace {

using zv::AndroidLog;
using zv::LogTag;
using zv::diag::kMaskError;
using zv::diag::kMaskPrint;

constexpr uint32_t kHeaderBytes = 12;

// Non-zero exactly while the process is registered: the low 8 bits of the
// last Diag_LSM_Init result.
uint8_t bDiag_Ready = 0;

inline const char *OrEmpty(const char *text) { return text != nullptr ? text : ""; }

}  // namespace

extern "C" {

uint8_t zvLogDiagInit(void) {
  if (bDiag_Ready != 0) {
    AndroidLog(LogTag::kChannel, "zvLogDiagInit already initialized");
    return bDiag_Ready;
  }
  AndroidLog(LogTag::kChannel, "zvLogDiagInit ==>");
  bDiag_Ready = static_cast<uint8_t>(Diag_LSM_Init(nullptr));
  const int err = errno;
  if (bDiag_Ready == 0) {
    AndroidLog(LogTag::kChannel, " Couldn't register with Diag LSM, errno: %d\n", err);
  }
  AndroidLog(LogTag::kChannel, "zvLogDiagInit <== result : %d; log_write_mutex is Initialized",
             static_cast<int>(bDiag_Ready));
  return bDiag_Ready;
}

uint8_t zvLogDiagDeInit(void) {
  if (bDiag_Ready == 0) return 0;
  AndroidLog(LogTag::kChannel, "zvLogDiagDeInit ==>");
  // Cleared before the service is asked: a failed deregistration still
  // leaves the channel unregistered, so no send reaches a half-closed client.
  bDiag_Ready = 0;
  const uint8_t ok = static_cast<uint8_t>(Diag_LSM_DeInit());
  const int err = errno;
  if (ok == 0) {
    AndroidLog(LogTag::kChannel, " Couldn't able to deinit Diag LSM, errno: %d\n", err);
  }
  AndroidLog(LogTag::kChannel, "zvLogDiagDeInit <==");
  return bDiag_Ready;
}

// Each print's record is defined at its send; the text is the argument of
// the record's "%s", never a format.
void zvLogDiagPrint(const char *text) {
  if (bDiag_Ready != 0) msg_sprintf(ZV_DIAG_RECORD(kMaskPrint, "%s"), OrEmpty(text));
}

void zvLogDiagErrorPrint(const char *text) {
  if (bDiag_Ready != 0) msg_sprintf(ZV_DIAG_RECORD(kMaskError, "%s"), OrEmpty(text));
}

void zvLogPacketSend(uint32_t code, const void *data, uint32_t length) {
  if (bDiag_Ready == 0) return;
  // A length whose total wraps 32 bits would get a buffer shorter than the
  // payload: drop it instead.
  if (length > UINT32_MAX - kHeaderBytes) return;
  auto *buffer = static_cast<uint8_t *>(log_alloc(code, length + kHeaderBytes));
  if (buffer == nullptr) return;
  if (length != 0) memcpy(buffer + kHeaderBytes, data, length);
  log_commit(buffer);
}

void zvLogPacket(const void * /*unused*/, uint32_t code, const void *data, uint32_t length) {
  zvLogPacketSend(code, data, length);
}

}  // extern "C"
