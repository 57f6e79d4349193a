// zvrotate's command line.
#ifndef ZV_TOOLS_ZVROTATE_RUN_OPTIONS_H
#define ZV_TOOLS_ZVROTATE_RUN_OPTIONS_H

#include <stdint.h>

#include <string>

#include "common/command_line.h"
#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/input/frame_rate.h"
#include "zvrotate/output/output_format.h"

namespace zvrotate {

// The tool's name and options, for the command line's shared handling.
extern const zvtool::Tool kTool;

// The text of --help.
std::string Usage();

// The base holds what was given for the input frames; a Y4M input's
// header has the last word on them (InputLayout, frame_layout.h).
struct Options : GivenLayout {
  bool help = false;
  bool version = false;

  int32_t angle = 0;      // 0, 90, 180 or 270
  std::string input;      // "-": stdin
  std::string output;     // "-": stdout
  std::string preview;    // empty: no preview
  std::string sampleOut;  // non-empty: write a test frame there instead
  const OutputFormat *format = &kOutputFormats[0];
  bool rateGiven = false;
  FrameRate rate;            // for Y4M output
  int64_t frames = -1;       // at most this many frames; -1: all
  int64_t skip = 0;          // input frames passed over first
  int64_t previewFrame = 0;  // index among the frames written
};

// Throws ToolError with a one-line reason for anything malformed. Every
// option's value is checked, also before a --help or --version that ends
// the scan; a given layout is checked before any file is opened.
Options ParseOptions(int argc, char **argv);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_RUN_OPTIONS_H
