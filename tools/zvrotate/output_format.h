// What zvrotate writes for each turned frame: the library's NV21 frame as it
// is, or its samples rearranged as NV12 or planar I420 (Y4M frames carry
// I420 samples).
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_FORMAT_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_FORMAT_H

#include <stdint.h>

#include "zvrotate/options.h"

namespace zvrotate {

// Writes PackedFrameBytes(width, height) bytes to `out` (not for kNv21,
// whose bytes are the input's).
void FromNv21(OutputFormat format, const uint8_t *nv21, int32_t width, int32_t height,
              uint8_t *out);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_FORMAT_H
