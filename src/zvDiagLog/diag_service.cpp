/*
 * Hands each record and its values straight to one client-library call, picked by the number and
 * width of the values; nothing is checked or locked here.
 */
#include "zvDiagLog/diag_service.h"

namespace zv {
namespace diag {

void SendIds(const DiagMsgDesc *record, uint32_t pid, uint32_t tid) {
  msg_send_2(record, pid, tid);
}

void SendIds(const DiagMsgDesc *record, uint32_t pid, uint32_t tid, uint32_t value) {
  msg_send_3(record, pid, tid, value);
}

void SendWide(const DiagMsgDesc *record, int64_t pid, int64_t tid, int64_t a, int64_t b) {
  // The 4 counts pid, tid, a and b.
  msg_send_var(record, 4, pid, tid, a, b);
}

void SendFormatted(const DiagMsgDesc *record, int64_t pid, int64_t tid, int64_t a, int64_t b) {
  msg_sprintf(record, pid, tid, a, b);
}

}  // namespace diag
}  // namespace zv
