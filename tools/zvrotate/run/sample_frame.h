// A test frame the tool draws itself, so a rotation can be tried without a
// camera dump: four coloured quadrants (red top left, green top right, blue
// bottom left, yellow bottom right) and a white arrow pointing up. Every
// turn and mirror of it looks different.
#ifndef ZV_TOOLS_ZVROTATE_RUN_SAMPLE_FRAME_H
#define ZV_TOOLS_ZVROTATE_RUN_SAMPLE_FRAME_H

#include <stdint.h>

#include <vector>

#include "zvrotate/geometry/frame_layout.h"

namespace zvrotate {

// One frame of layout.frameBytes bytes; bytes outside the planes are 0.
std::vector<uint8_t> MakeSampleFrame(const FrameLayout &layout);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_RUN_SAMPLE_FRAME_H
