#include "bench_levels.h"

#include <libyuv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include ZV_BENCH_LIBYUV_FLAGS_H

// The libyuv flags each of our processor features admits, expanded where
// the level list's rows are written (feature names relative to zv::rot);
// the first entry stands for a family without features.
namespace zv {
namespace rot {
namespace {

struct Admits {
  uint32_t feature;
  int flags;
};
#define ZV_ADMITS(feature, flags) {feature, flags},
const Admits kAdmits[] = {{0, 0}, ZV_BENCH_LIBYUV_FLAGS(ZV_ADMITS)};
#undef ZV_ADMITS

// Every feature a level needs has its row: without one the benchmark would
// hold libyuv below the level it compares.
#define ZV_LEVEL_NEEDS(name, text, needs) | (needs)
#define ZV_FLAGS_FEATURE(feature, flags) | (feature)
constexpr uint32_t kNeeded = 0u ZV_ROTATION_LEVELS(ZV_LEVEL_NEEDS);
constexpr uint32_t kFlagged = 0u ZV_BENCH_LIBYUV_FLAGS(ZV_FLAGS_FEATURE);
#undef ZV_LEVEL_NEEDS
#undef ZV_FLAGS_FEATURE
static_assert((kNeeded & ~kFlagged) == 0, "a feature of the level list has no libyuv flags row");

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
