// Recording stand-ins for the platform: the diagnostic client and the
// property store are defined here in place of the host adapters (the same
// swap a device build makes), and Android-log lines are captured through
// liblog's own logger hook. Recordings and properties are kept in
// std::vector and std::map under one mutex, so these fakes allocate (the
// no-allocation tests use tests/abi/quiet_platform.cpp instead).
#ifndef ZV_TESTS_FAKES_FAKE_PLATFORM_H
#define ZV_TESTS_FAKES_FAKE_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "zv_platform/diag_lsm.h"

namespace fake {

enum class DiagKind { kInit, kDeInit, kSend2, kSend3, kSendVar, kSprintf, kAlloc, kCommit };

struct DiagCall {
  DiagKind kind;
  const DiagMsgDesc *desc;  // sends only
  uint32_t count;           // msg_send_var's count
  std::vector<int64_t> values;
  std::string text;            // the record's format expanded with the values
  uint32_t code;               // log_alloc / log_commit
  uint32_t length;             // log_alloc total length
  std::vector<uint8_t> bytes;  // log_commit: the whole buffer
  bool logLockHeld = false;    // log_write_mutex was held during the call
  uint64_t seq = 0;            // order among every call and log line recorded
};

struct LogLine {
  int priority;
  std::string tag;
  std::string message;
  bool logLockHeld = false;  // log_write_mutex was held while it was written
  uint64_t seq = 0;          // order among every call and log line recorded
};

// Clears every recording and restores the defaults: registration accepted
// (result 1), deregistration accepted, allocation succeeds, no property set.
void Reset();

void SetRegisterResult(int result, int err = 0);
void SetDeregisterResult(int result, int err = 0);
void SetAllocFails(bool fails);
// Every stand-in above (and the Android-log capture) leaves errno at `err`
// when it returns, as a real platform call may even when it succeeds; 0
// leaves errno alone. Reset() turns it off.
void SetErrnoAfterEveryCall(int err);
void SetProperty(const char *key, const char *value);

std::vector<DiagCall> DiagCalls();
std::vector<DiagCall> DiagSends();  // msg_send_* and msg_sprintf only
// The Android-log text a trace's record quotes: its format without the
// leading "[REVIZE] %d %d \"" and the closing quote; "" for any other format.
std::string QuotedText(const DiagCall &send);
std::vector<LogLine> LogLines();
std::vector<LogLine> LogLinesWithTag(const char *tag);

// True when some thread holds log_write_mutex right now.
bool LogLockHeld();

// Returns the library to its load state: deregistered, every exported
// variable zero. Used between tests.
void ResetLibraryState();

}  // namespace fake

#endif  // ZV_TESTS_FAKES_FAKE_PLATFORM_H
