// Platform stand-ins that allocate nothing: every property takes its default
// except the mirror switch (off), the diagnostic service accepts everything
// and only counts, and log packets use one static buffer. The Android log is
// the real liblog.
#include "tests/abi/quiet_platform.h"

#include <string.h>

#include "zv_platform/diag_lsm.h"
#include "zv_platform/properties.h"

namespace quiet {
int g_sends = 0;
int g_commits = 0;
}  // namespace quiet

extern "C" {

int property_get(const char *key, char *value, const char *default_value) {
  const char *v = strcmp(key, "persist.vendor.ims.vt.enableadb") == 0 ? "0" : default_value;
  const size_t n = strnlen(v, PROP_VALUE_MAX - 1);
  memcpy(value, v, n);
  value[n] = '\0';
  return static_cast<int>(n);
}

int Diag_LSM_Init(void *) { return 1; }
int Diag_LSM_DeInit(void) { return 1; }
void msg_send_2(const DiagMsgDesc *, uint32_t, uint32_t) { ++quiet::g_sends; }
void msg_send_3(const DiagMsgDesc *, uint32_t, uint32_t, uint32_t) { ++quiet::g_sends; }
void msg_send_var(const DiagMsgDesc *, uint32_t, ...) { ++quiet::g_sends; }
void msg_sprintf(const DiagMsgDesc *, ...) { ++quiet::g_sends; }

void *log_alloc(uint32_t, uint32_t length) {
  static unsigned char buffer[4096];
  return length <= sizeof buffer ? buffer : nullptr;
}
void log_commit(void *) { ++quiet::g_commits; }

}  // extern "C"
