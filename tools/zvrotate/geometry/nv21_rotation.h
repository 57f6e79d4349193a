// One input frame into one complete NV21 frame through the library, and the
// geometry of the turned frame and of the bands it is written in.
#ifndef ZV_TOOLS_ZVROTATE_GEOMETRY_NV21_ROTATION_H
#define ZV_TOOLS_ZVROTATE_GEOMETRY_NV21_ROTATION_H

#include <stddef.h>
#include <stdint.h>

#include "zvrotate/geometry/frame_layout.h"

namespace zvrotate {

// Output geometry: 90 and 270 swap width and height.
int32_t OutputWidth(const FrameLayout &layout, int32_t angle);
int32_t OutputHeight(const FrameLayout &layout, int32_t angle);

// A frame written to a temporary file goes out in bands of its turned rows
// of about this many bytes, each written while the caches still hold it,
// instead of the whole turned frame from memory.
constexpr size_t kBandBytes = size_t{1} << 20;

// Turned rows in a band of a `layout` frame turned by `angle`, even so
// that chroma rows stay whole; 0 when the turned frame is not larger than
// two bands, or the angle cannot be cut at the frame's size (180 degrees
// with an odd height, 270 with an odd width, where the chroma rows would
// not line up).
int32_t BandRows(const FrameLayout &layout, int32_t angle);
// The part of the source frame that turns into the rows [first, first +
// rows) of the turned frame, `first` even.
FrameLayout BandSource(const FrameLayout &layout, int32_t angle, int32_t first, int32_t rows);

// Writes PackedFrameBytes(width, height) bytes to `nv21`: the luma turned by
// `angle`, then the Cr/Cb pairs turned the same way.
void RotateFrameToNv21(const FrameLayout &layout, const uint8_t *frame, int32_t angle,
                       uint8_t *nv21);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_GEOMETRY_NV21_ROTATION_H
