// One input frame into one complete NV21 frame through the library.
#ifndef ZV_TOOLS_ZVROTATE_NV21_ROTATION_H
#define ZV_TOOLS_ZVROTATE_NV21_ROTATION_H

#include <stdint.h>

#include "zvrotate/frame_layout.h"

namespace zvrotate {

// Output geometry: 90 and 270 swap width and height.
int32_t OutputWidth(const FrameLayout &layout, int32_t angle);
int32_t OutputHeight(const FrameLayout &layout, int32_t angle);

// Writes PackedFrameBytes(width, height) bytes to `nv21`: the luma turned by
// `angle`, then the Cr/Cb pairs turned the same way.
void RotateFrameToNv21(const FrameLayout &layout, const uint8_t *frame, int32_t angle,
                       uint8_t *nv21);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_NV21_ROTATION_H
