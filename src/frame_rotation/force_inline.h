// Forced inlining for the kernels' small helpers and lambdas: an out-of-line
// tile would reload its strides from memory for every store.
#ifndef ZV_SRC_FRAME_ROTATION_FORCE_INLINE_H
#define ZV_SRC_FRAME_ROTATION_FORCE_INLINE_H

#define ZV_INLINE inline __attribute__((always_inline))
#define ZV_INLINE_LAMBDA __attribute__((always_inline))

#endif  // ZV_SRC_FRAME_ROTATION_FORCE_INLINE_H
