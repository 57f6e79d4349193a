// zvrotate's command line.
#ifndef ZV_TOOLS_ZVROTATE_OPTIONS_H
#define ZV_TOOLS_ZVROTATE_OPTIONS_H

#include <stdint.h>

#include <string>

#include "frame_layout.h"

namespace zvrotate {

extern const char kUsage[];

struct Options {
  bool help = false;
  FrameLayout layout;  // checked: every plane fits its frame
  LayoutKind kind = LayoutKind::kI420;
  int32_t angle = 0;      // 0, 90, 180 or 270
  std::string input;      // "-": stdin
  std::string output;     // "-": stdout
  std::string preview;    // empty: no preview
  std::string sampleOut;  // non-empty: write a test frame there instead
};

// Throws ToolError with a one-line reason for anything malformed.
Options ParseOptions(int argc, char **argv);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OPTIONS_H
