// Timing runs (Google Benchmark), one per case, "<mode>/<level>/<case>/<WxH>/<angle>":
//   warm    the same buffers every iteration, our best level, libyuv unmasked
//   cold    buffers cycled through more than three times the last-level cache
//   capped  warm, each of our levels against libyuv masked to it
// Ours, its peers and the case's limits are called in turn within every
// iteration; the counters "ns:<impl>" (ours and the peers) and
// "limit:<copy>" hold the mean time of one call of each (see Register).
#ifndef ZV_BENCH_TIMING_H
#define ZV_BENCH_TIMING_H

#include "frame_rotation/dispatch.h"
#include "routes.h"

namespace bench {

enum class Mode { kWarm, kCold, kCapped };

// Registers the timing run of one case at one size; `mask` is libyuv's (see
// UseLevel).
void Register(Mode mode, zv::rot::Level level, int mask, const Size &s, const Case &c);

}  // namespace bench

#endif  // ZV_BENCH_TIMING_H
