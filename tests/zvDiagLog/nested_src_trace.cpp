// A trace compiled as if its checkout lay under a folder named "src": the
// path of this file as the compiler names it holds "/src/" twice.
#include "zvlog/trace.h"

#line 6 "/home/dev/src/zvutils/src/zvDiagLog/nested_src_trace.cpp"
namespace diag_test {

void TraceUnderNestedSrc() { ZV_TRACE(16, "under nested src"); }

}  // namespace diag_test
