// Host stand-in for the device's diagnostic service client library.
//
//   ZV_DIAG_SINK=stderr|PATH  where messages go, one line each (default: none)
//   ZV_DIAG_REFUSE=1          refuse the registration (errno ECONNREFUSED)
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host/diag_format.h"
#include "zv_platform/diag_lsm.h"

// Prints diagnostic messages and log packets as text lines on one process-wide sink, which
// Diag_LSM_Init opens as the environment asks and Diag_LSM_DeInit closes. The msg_ calls wrap
// their values in an argument reader, and SendMessage formats the line in a stack buffer before
// Emit writes it. Packets go from log_alloc to log_commit, which dumps the payload in hex and
// frees the buffer. While no sink is open, output is dropped but packets are still freed.
#define ZV_HOST_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kHeaderBytes = 12;
constexpr size_t kLineMax = 1024;

pthread_mutex_t g_sink_mutex = PTHREAD_MUTEX_INITIALIZER;
int g_sink = -1;  // file descriptor, -1 while no sink is open

// A write may take only part of the data, so the loop resumes after the bytes taken. An
// interrupted write is retried; another error, or a write of 0 bytes, drops the rest.
void WriteAll(int fd, const char *data, size_t len) {
  while (len > 0) {
    const ssize_t n = write(fd, data, len);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

void Emit(const char *line, size_t len) {
  pthread_mutex_lock(&g_sink_mutex);
  if (g_sink >= 0) WriteAll(g_sink, line, len);
  pthread_mutex_unlock(&g_sink_mutex);
}

// Values of msg_send_2/3 (32-bit, shown signed) and of the widened calls.
struct ArrayArgs {
  const int64_t *values;
  size_t count;
  size_t next = 0;
  // Conversions beyond the stored values print 0 instead of reading past the array.
  int64_t NextInt() { return next < count ? values[next++] : 0; }
  const char *NextText() { return ""; }
};

// No count is known here, so the format alone decides how much is read: callers must pass integers
// as 64-bit values and text as pointers, in format order.
struct VaArgs {
  va_list *ap;
  int64_t NextInt() { return va_arg(*ap, int64_t); }
  const char *NextText() { return va_arg(*ap, const char *); }
};

template <typename Args>
void SendMessage(const DiagMsgDesc *desc, Args &args) {
  char line[kLineMax];
  int head = snprintf(line, sizeof line,
                      "diag ssid=%u mask=%u %s:%u: ", static_cast<unsigned>(desc->subsystemId),
                      static_cast<unsigned>(desc->mask), desc->file != nullptr ? desc->file : "?",
                      static_cast<unsigned>(desc->line));
  if (head < 0) head = 0;
  // snprintf returns the untruncated length, so it is capped at 1022. That leaves the formatter at
  // least one byte for its terminator, which the newline then overwrites. A 30-byte head leaves
  // 993 bytes, 992 of them for text.
  size_t len =
      static_cast<size_t>(head) < sizeof line - 2 ? static_cast<size_t>(head) : sizeof line - 2;
  len += zv_host::FormatDiagMessage(line + len, sizeof line - 1 - len,
                                    desc->format != nullptr ? desc->format : "", args);
  line[len++] = '\n';
  Emit(line, len);
}

// Unset, empty and "0" mean no; other values, even "no", refuse.
bool Refusing() {
  const char *refuse = getenv("ZV_DIAG_REFUSE");
  return refuse != nullptr && refuse[0] != '\0' && strcmp(refuse, "0") != 0;
}

}  // namespace

ZV_HOST_API int Diag_LSM_Init(void * /*unused*/) {
  if (Refusing()) {
    errno = ECONNREFUSED;
    return 0;
  }
  const char *sink = getenv("ZV_DIAG_SINK");
  pthread_mutex_lock(&g_sink_mutex);
  // A repeated call keeps the sink already open. If opening fails, g_sink stays -1 and the call
  // still returns 1.
  if (g_sink < 0 && sink != nullptr && sink[0] != '\0') {
    // The duplicate lets Diag_LSM_DeInit close the sink without closing the process's own stderr.
    g_sink = strcmp(sink, "stderr") == 0
                 ? dup(STDERR_FILENO)
                 : open(sink, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  pthread_mutex_unlock(&g_sink_mutex);
  return 1;
}

ZV_HOST_API int Diag_LSM_DeInit(void) {
  pthread_mutex_lock(&g_sink_mutex);
  if (g_sink >= 0) close(g_sink);
  g_sink = -1;
  pthread_mutex_unlock(&g_sink_mutex);
  return 1;
}

ZV_HOST_API void msg_send_2(const DiagMsgDesc *desc, uint32_t a1, uint32_t a2) {
  // The cast to int32_t sign-extends: 0xffffffff becomes -1 for "%d".
  const int64_t v[] = {static_cast<int32_t>(a1), static_cast<int32_t>(a2)};
  ArrayArgs args{v, 2};
  SendMessage(desc, args);
}

ZV_HOST_API void msg_send_3(const DiagMsgDesc *desc, uint32_t a1, uint32_t a2, uint32_t a3) {
  const int64_t v[] = {static_cast<int32_t>(a1), static_cast<int32_t>(a2),
                       static_cast<int32_t>(a3)};
  ArrayArgs args{v, 3};
  SendMessage(desc, args);
}

ZV_HOST_API void msg_send_var(const DiagMsgDesc *desc, uint32_t count, ...) {
  int64_t v[16];
  // With a count of 20, the first 16 values are kept and a 17th conversion prints 0.
  const size_t n = count < 16 ? count : 16;
  va_list ap;
  va_start(ap, count);
  for (size_t i = 0; i < n; ++i) v[i] = va_arg(ap, int64_t);
  va_end(ap);
  ArrayArgs args{v, n};
  SendMessage(desc, args);
}

ZV_HOST_API void msg_sprintf(const DiagMsgDesc *desc, ...) {
  va_list ap;
  va_start(ap, desc);
  VaArgs args{&ap};
  SendMessage(desc, args);
  va_end(ap);
}

ZV_HOST_API void *log_alloc(uint32_t code, uint32_t length) {
  // The length includes the header, so 20 leaves 8 payload bytes and 12 an empty payload.
  if (length < kHeaderBytes) return nullptr;
  // The stand-in plays the service, which owns packet buffers; the library
  // itself never allocates. Its header: code, total length, 4 zero bytes.
  auto *buffer = static_cast<uint8_t *>(calloc(1, length));
  if (buffer == nullptr) return nullptr;
  memcpy(buffer, &code, sizeof code);
  memcpy(buffer + 4, &length, sizeof length);
  return buffer;
}

ZV_HOST_API void log_commit(void *packet) {
  if (packet == nullptr) return;
  const auto *buffer = static_cast<const uint8_t *>(packet);
  uint32_t code;
  uint32_t length;
  memcpy(&code, buffer, sizeof code);
  memcpy(&length, buffer + 4, sizeof length);
  const uint8_t *payload = buffer + kHeaderBytes;
  const uint32_t payloadLen = length - kHeaderBytes;

  // One line, written under the sink lock in pieces so long payloads fit.
  static const char kHex[] = "0123456789abcdef";
  char piece[kLineMax];
  int n = snprintf(piece, sizeof piece,
                   "diag packet code=0x%x length=%u payload=", static_cast<unsigned>(code),
                   static_cast<unsigned>(payloadLen));
  // Held across all pieces, so no other line can land inside this one.
  pthread_mutex_lock(&g_sink_mutex);
  if (g_sink >= 0) {
    WriteAll(g_sink, piece, n > 0 ? static_cast<size_t>(n) : 0);
    size_t len = 0;
    for (uint32_t i = 0; i < payloadLen; ++i) {
      piece[len++] = kHex[payload[i] >> 4];
      piece[len++] = kHex[payload[i] & 15];
      // Flushes once 512 payload bytes have filled the 1024 characters, so the next pair or the
      // final newline always has room.
      if (len + 2 > sizeof piece) {
        WriteAll(g_sink, piece, len);
        len = 0;
      }
    }
    piece[len++] = '\n';
    WriteAll(g_sink, piece, len);
  }
  pthread_mutex_unlock(&g_sink_mutex);
  free(packet);
}
