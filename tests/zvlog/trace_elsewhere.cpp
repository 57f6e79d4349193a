// A trace from a second source file, for the test that each record names
// the file and line of its own statement.
#include "zvlog/trace.h"

namespace trace_test {

int TraceFromAnotherFile() {
  ZV_TRACE(16, "elsewhere %d", int32_t{3});
  return __LINE__ - 1;
}

}  // namespace trace_test
