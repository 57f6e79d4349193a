// The library's one way to the diagnostic service. Every call into the
// service's client library is made here; the rest of the library defines its
// records where it sends them (ZV_DIAG_RECORD) and hands them to the
// functions below. The sends keep errno, as the Android-log funnel does.
#ifndef ZV_SRC_OUTLETS_DIAG_SERVICE_H
#define ZV_SRC_OUTLETS_DIAG_SERVICE_H

#include <stddef.h>
#include <stdint.h>

#include "zv_platform/diag_lsm.h"

namespace zv {
namespace diag {

constexpr uint16_t kSubsystemId = 51;  // every record of the library
constexpr uint32_t kMaskPrint = 4;     // traces and plain prints
constexpr uint32_t kMaskError = 8;     // error prints and the initialisation report

// A record's `file`, in an array of its own: the path from the last "src"
// folder on ("src/zvlog/lifecycle.cpp"), or the whole path when there is
// none. Only the kept part reaches the library, not the build machine's path.
template <size_t N>
struct SourcePath {
  char text[N];
};

constexpr bool IsSrcFolder(const char *p) {
  return p[0] == '/' && p[1] == 's' && p[2] == 'r' && p[3] == 'c' && p[4] == '/';
}

template <size_t N>
constexpr SourcePath<N> TrimSourcePath(const char (&path)[N]) {
  size_t start = 0;
  for (size_t i = 0; i + 5 < N; ++i) {
    if (IsSrcFolder(path + i)) start = i + 1;
  }
  SourcePath<N> out{};
  for (size_t i = start; i < N; ++i) out.text[i - start] = path[i];
  return out;
}

// The gated trace's sends, made under log_write_mutex by the caller: the
// process id and the thread id, then none, one or two values.
void SendIds(const DiagMsgDesc *record, uint32_t pid, uint32_t tid);                  // msg_send_2
void SendIds(const DiagMsgDesc *record, uint32_t pid, uint32_t tid, uint32_t value);  // msg_send_3
// msg_send_var with the count 4; every value already widened to 64 bits.
void SendWide(const DiagMsgDesc *record, int64_t pid, int64_t tid, int64_t a, int64_t b);
// msg_sprintf of a record whose format takes four integers, each 64-bit.
void SendFormatted(const DiagMsgDesc *record, int64_t pid, int64_t tid, int64_t a, int64_t b);
// msg_sprintf of a record whose format is "%s".
void SendText(const DiagMsgDesc *record, const char *text);
// A log packet: the service's 12-byte header, then `length` bytes of `data`
// (none read when it is 0). Dropped when the service has no buffer, or when
// the total would not fit in 32 bits.
void SendPacket(uint32_t code, const void *data, uint32_t length);

// Registration and its end: the service's result, errno left as the service
// left it, since a refusal is explained there.
int Register();    // Diag_LSM_Init
int Deregister();  // Diag_LSM_DeInit

}  // namespace diag
}  // namespace zv

// The address of a constant record defined in place, for the sending
// statement it is written in: `line` and `file` name that statement. Write
// the macro call whole on the statement's first line: for a call spread over
// several lines GCC gives __LINE__ the first of them and Clang the last.
#define ZV_DIAG_RECORD(mask, format)                                                            \
  ([]() -> const DiagMsgDesc * {                                                                \
    static constexpr ::zv::diag::SourcePath<sizeof(__FILE__)> kZvFile =                         \
        ::zv::diag::TrimSourcePath(__FILE__);                                                   \
    static constexpr DiagMsgDesc kZvRecord = {__LINE__, ::zv::diag::kSubsystemId, mask, format, \
                                              kZvFile.text};                                    \
    return &kZvRecord;                                                                          \
  }())

#endif  // ZV_SRC_OUTLETS_DIAG_SERVICE_H
