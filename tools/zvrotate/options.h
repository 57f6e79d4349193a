// zvrotate's command line.
#ifndef ZV_TOOLS_ZVROTATE_OPTIONS_H
#define ZV_TOOLS_ZVROTATE_OPTIONS_H

#include <stdint.h>

#include <string>

#include "common/command_line.h"
#include "zvrotate/frame_layout.h"
#include "zvrotate/output_format.h"
#include "zvrotate/y4m.h"

namespace zvrotate {

// The tool's name and options, for the command line's shared handling.
extern const zvtool::Tool kTool;

// The text of --help.
std::string Usage();

struct Options {
  bool help = false;
  bool version = false;

  // What was given for the input frames; the layout itself is settled by
  // ResolveLayout once the input's header (a Y4M stream's) is known.
  bool sizeGiven = false;
  int32_t width = 0;
  int32_t height = 0;
  bool kindGiven = false;
  LayoutKind kind = LayoutKind::kI420;
  PlaneLayout planes[3];  // custom: y, u, v
  bool planeGiven[3] = {false, false, false};
  int64_t frameBytes = 0;  // custom; 0: the smallest frame that holds the planes
  FrameLayout layout;      // valid once ResolveLayout has run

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

// Throws ToolError with a one-line reason for anything malformed. When a
// size is given, the layout is resolved here as well.
Options ParseOptions(int argc, char **argv);

// The input's frame geometry: from a Y4M header (given sizes and layouts
// must agree with it), or from --size and --layout. Throws ToolError.
void ResolveLayout(Options *options, const Y4mHeader *y4m);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OPTIONS_H
