// A picture of one NV21 frame for a person to look at.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_PNG_PREVIEW_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_PNG_PREVIEW_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace zvrotate {

// Packed RGB, three bytes per pixel: BT.601 limited range (Y 16..235),
// each pixel taking the Cr/Cb pair of its 2 x 2 block.
std::vector<uint8_t> Nv21ToRgb(const uint8_t *nv21, int32_t width, int32_t height);

// Writes the frame as an 8-bit RGB PNG to `out`; false (with a reason) on failure.
bool WriteNv21Png(FILE *out, const uint8_t *nv21, int32_t width, int32_t height,
                  std::string *reason);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_PNG_PREVIEW_H
