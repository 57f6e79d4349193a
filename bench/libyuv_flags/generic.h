// A processor family without kernels of its own has no feature to map:
// libyuv runs its C code.
#ifndef ZV_BENCH_LIBYUV_FLAGS_GENERIC_H
#define ZV_BENCH_LIBYUV_FLAGS_GENERIC_H

#define ZV_BENCH_LIBYUV_FLAGS(X)

#endif  // ZV_BENCH_LIBYUV_FLAGS_GENERIC_H
