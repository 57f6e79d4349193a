// The diagnostic channel: registration with the diagnostic service, text
// prints and log packets. No function here takes a lock.
#include <errno.h>

#include "outlets/android_log.h"
#include "outlets/diag_service.h"
#include "zvutils.h"

namespace {

using zv::AndroidLog;
using zv::LogTag;
using zv::diag::kMaskError;
using zv::diag::kMaskPrint;

// Non-zero exactly while the process is registered: the low 8 bits of the
// last registration result.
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
  bDiag_Ready = static_cast<uint8_t>(zv::diag::Register());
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
  const uint8_t ok = static_cast<uint8_t>(zv::diag::Deregister());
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
  if (bDiag_Ready != 0) zv::diag::SendText(ZV_DIAG_RECORD(kMaskPrint, "%s"), OrEmpty(text));
}

void zvLogDiagErrorPrint(const char *text) {
  if (bDiag_Ready != 0) zv::diag::SendText(ZV_DIAG_RECORD(kMaskError, "%s"), OrEmpty(text));
}

void zvLogPacketSend(uint32_t code, const void *data, uint32_t length) {
  if (bDiag_Ready != 0) zv::diag::SendPacket(code, data, length);
}

void zvLogPacket(const void * /*unused*/, uint32_t code, const void *data, uint32_t length) {
  zvLogPacketSend(code, data, length);
}

}  // extern "C"
