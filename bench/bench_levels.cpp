#include "bench_levels.h"

#include <libyuv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

// The libyuv flags each of our processor features admits, from beside the
// level list (ZV_ROTATION_LIBYUV_FLAGS), expanded where the list's rows are
// written (feature names relative to zv::rot); the first entry stands for a
// family without features.
namespace zv {
namespace rot {
namespace {

struct Admits {
  uint32_t feature;
  int flags;
};
#define ZV_ADMITS(feature, flags) {feature, flags},
const Admits kAdmits[] = {{0, 0}, ZV_ROTATION_LIBYUV_FLAGS(ZV_ADMITS)};
#undef ZV_ADMITS

}  // namespace
}  // namespace rot
}  // namespace zv

namespace bench {

using zv::rot::Level;

std::vector<Level> Levels() {
  Level l[zv::rot::kMaxLevels];
  const int n = zv::rot::AvailableLevels(l);
  return std::vector<Level>(l, l + n);
}

int LibyuvMask(Level level) {
  const uint32_t needs = zv::rot::LevelNeeds(level);
  int mask = 1;  // kCpuInitialized
  for (const zv::rot::Admits &a : zv::rot::kAdmits) {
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
