// log_alloc as libzvutils.so sees it in the fault tests: the host adapter's,
// unless refusing is switched on, when it answers NULL as a service out of
// buffers would.
#ifndef ZV_TESTS_FAULTS_LOG_ALLOC_SWITCH_H
#define ZV_TESTS_FAULTS_LOG_ALLOC_SWITCH_H

namespace faults {
void SetLogAllocRefuses(bool refuses);
int LogAllocCalls();
}  // namespace faults

#endif  // ZV_TESTS_FAULTS_LOG_ALLOC_SWITCH_H
