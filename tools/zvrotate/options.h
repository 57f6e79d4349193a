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

  // What was given for the input frames, and the layout they make when
  // both a size and a layout were given (always for a sample). A Y4M
  // input's header has the last word: see InputLayout.
  bool sizeGiven = false;
  int32_t width = 0;
  int32_t height = 0;
  bool kindGiven = false;
  LayoutKind kind = LayoutKind::kI420;
  PlaneLayout planes[3];  // custom: y, u, v
  bool planeGiven[3] = {false, false, false};
  int64_t frameBytes = 0;  // custom; 0: the smallest frame that holds the planes
  FrameLayout layout;      // checked, once both are given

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

// The input's frame geometry: a Y4M input's from its header (a given size
// or layout must agree with it), a raw input's the options' own layout.
// Throws ToolError, with a hint at ffmpeg for an input that is neither.
FrameLayout InputLayout(const Options &options, const Y4mHeader *y4m);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OPTIONS_H
