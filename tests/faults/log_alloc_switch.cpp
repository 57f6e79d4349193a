#include "tests/faults/log_alloc_switch.h"

#include <dlfcn.h>
#include <stdint.h>

#include <atomic>

namespace {
std::atomic<bool> g_refuses{false};
std::atomic<int> g_calls{0};
}  // namespace

namespace faults {
void SetLogAllocRefuses(bool refuses) { g_refuses = refuses; }
int LogAllocCalls() { return g_calls; }
}  // namespace faults

// Exported from the program, so it comes before libzvdiag_host's definition.
extern "C" __attribute__((visibility("default"))) void *log_alloc(uint32_t code, uint32_t length) {
  using LogAlloc = void *(*)(uint32_t, uint32_t);
  static const LogAlloc adapter = reinterpret_cast<LogAlloc>(dlsym(RTLD_NEXT, "log_alloc"));
  ++g_calls;
  // A refused call has already been counted.
  if (g_refuses || adapter == nullptr) return nullptr;
  return adapter(code, length);
}
