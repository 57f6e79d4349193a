#include "bench_levels.h"

#include <libyuv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace bench {
namespace {

using zv::rot::Level;

// The libyuv flags each of our processor features admits. ERMS (rep movsb)
// is no vector level: glibc's memcpy, which our copies call, uses it at
// every level, so libyuv may too. FMA3 and F16C come with AVX2 on every
// processor that has it.
struct Admits {
  uint32_t feature;
  int flags;
};
#if defined(__x86_64__)
const Admits kAdmits[] = {
    {zv::rot::x86::kSse2, libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 | libyuv::kCpuHasERMS},
    {zv::rot::x86::kSsse3, libyuv::kCpuHasSSSE3},
    {zv::rot::x86::kSse41, libyuv::kCpuHasSSE41},
    {zv::rot::x86::kSse42, libyuv::kCpuHasSSE42},
    {zv::rot::x86::kAvx, libyuv::kCpuHasAVX},
    {zv::rot::x86::kAvx2, libyuv::kCpuHasAVX2 | libyuv::kCpuHasFMA3 | libyuv::kCpuHasF16C},
};
#elif defined(__aarch64__)
const Admits kAdmits[] = {{zv::rot::arm::kAsimd, libyuv::kCpuHasARM | libyuv::kCpuHasNEON}};
#else
const Admits kAdmits[] = {{0, 0}};
#endif

}  // namespace

std::vector<Level> Levels() {
  Level l[zv::rot::kMaxLevels];
  const int n = zv::rot::AvailableLevels(l);
  return std::vector<Level>(l, l + n);
}

int LibyuvMask(Level level) {
  const uint32_t needs = zv::rot::LevelNeeds(level);
  int mask = 1;  // kCpuInitialized
  for (const Admits &a : kAdmits) {
    if (a.feature != 0 && (needs & a.feature) == a.feature) mask |= a.flags;
  }
  return mask;
}

void UseLevel(Level level, int mask) {
  if (!zv::rot::ForceLevel(level)) {
    fprintf(stderr, "rotation_bench: level %s not available\n", zv::rot::LevelName(level));
    exit(2);
  }
  libyuv::MaskCpuFlags(mask);
}

}  // namespace bench
