// Count mode, for qemu-insn-count: one warm call of ours and of every peer
// route of every case, at every level, bracketed by the plugin's markers
// (syscalls 4000 and 4001), each route first checked against ours byte for
// byte. The limits are left out: their instructions are glibc's.
#ifndef ZV_BENCH_COUNT_MODE_H
#define ZV_BENCH_COUNT_MODE_H

#include <string>
#include <vector>

#include "routes.h"

namespace bench {

// Prints the id -> case table, "CASE <id> <level> <case> <WxH> <angle>
// <impl> <copy>" tab-separated; 1 where a route differed from ours.
// `filter` and `calls`: see rotation_bench.cpp's --count-filter.
int CountAll(const std::vector<Size> &sizes, const std::string &filter, int calls);

}  // namespace bench

#endif  // ZV_BENCH_COUNT_MODE_H
