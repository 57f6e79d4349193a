// A processor family without kernels of its own: level c only, and no
// feature for libyuv's flags in the benchmark (libyuv runs its C code).
#ifndef ZV_SRC_FRAME_ROTATION_GENERIC_LEVELS_H
#define ZV_SRC_FRAME_ROTATION_GENERIC_LEVELS_H

#define ZV_ROTATION_LEVELS(X)
#define ZV_ROTATION_LIBYUV_FLAGS(X)

#endif  // ZV_SRC_FRAME_ROTATION_GENERIC_LEVELS_H
