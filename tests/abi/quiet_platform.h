// Counters of the non-allocating platform stand-ins (quiet_platform.cpp).
#ifndef ZV_TESTS_ABI_QUIET_PLATFORM_H
#define ZV_TESTS_ABI_QUIET_PLATFORM_H

namespace quiet {
extern int g_sends;    // msg_send_* and msg_sprintf calls
extern int g_commits;  // log_commit calls
}  // namespace quiet

#endif  // ZV_TESTS_ABI_QUIET_PLATFORM_H
