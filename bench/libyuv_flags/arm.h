// The libyuv CPU flags each AArch64 processor feature admits, for the runs
// that hold libyuv to one of our levels: a level admits the flags of every
// feature it needs. A row is X(feature, flags).
#ifndef ZV_BENCH_LIBYUV_FLAGS_ARM_H
#define ZV_BENCH_LIBYUV_FLAGS_ARM_H

// clang-format off
#define ZV_BENCH_LIBYUV_FLAGS(X) \
  X(arm::kAsimd, libyuv::kCpuHasARM | libyuv::kCpuHasNEON)
// clang-format on

#endif  // ZV_BENCH_LIBYUV_FLAGS_ARM_H
