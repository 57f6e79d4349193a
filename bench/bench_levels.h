// Our kernel levels in the benchmark, and libyuv held to the same
// instruction sets for the capped runs.
#ifndef ZV_BENCH_BENCH_LEVELS_H
#define ZV_BENCH_BENCH_LEVELS_H

#include <vector>

#include "frame_rotation/dispatch.h"

namespace bench {

// The levels this processor runs, lowest first.
std::vector<zv::rot::Level> Levels();

// libyuv's CPU flags for the instruction sets our level needs (from the
// level list), for libyuv::MaskCpuFlags.
int LibyuvMask(zv::rot::Level level);

// Our level and libyuv's flags for what follows; mask -1 leaves libyuv
// every feature it detects. Exits where the processor lacks the level.
void UseLevel(zv::rot::Level level, int mask);

}  // namespace bench

#endif  // ZV_BENCH_BENCH_LEVELS_H
