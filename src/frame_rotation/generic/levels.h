// A processor family without kernels of its own: level c only.
#ifndef ZV_SRC_FRAME_ROTATION_GENERIC_LEVELS_H
#define ZV_SRC_FRAME_ROTATION_GENERIC_LEVELS_H

#define ZV_ROTATION_LEVELS(X)

#endif  // ZV_SRC_FRAME_ROTATION_GENERIC_LEVELS_H
