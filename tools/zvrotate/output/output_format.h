// What zvrotate writes for each turned frame, one table row per output
// format: its name, the help text, how its frames lay out the chroma of
// the library's NV21 frame, and the headers of its stream and its frames.
// The option parser, --help, the messages, the writer and the tests all
// read the table.
//
// A new 4:2:0 format is a row in kOutputFormats (output_format.cpp): every
// order of the chroma, pairs or planes, either sample first, is a value of
// its columns, and the tests that walk the table check the new row from
// its columns alone (tests/tools/zvrotate/format_oracle.h). Beyond the row,
// only the prose that lists the formats, which help_test checks against
// the table: the --output-format paragraph of zvrotate.1, the option row
// of docs/zvrotate.md and the tools' list in README.md. A format with a
// header of its own brings the function that writes it (as y4m's), and a
// test of that header's content; fuzz/zvrotate_options.dict may take its
// name as a word.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_FORMAT_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_FORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "zvrotate/input/frame_rate.h"

namespace zvrotate {

struct Y4mHeader;  // y4m.h

// What a stream header may tell about the turned frames.
struct StreamFacts {
  int32_t width = 0;  // of the turned frames
  int32_t height = 0;
  int32_t angle = 0;
  const Y4mHeader *input = nullptr;  // a Y4M input's header; nullptr for raw frames
  bool rateGiven = false;            // --frame-rate, and its value
  FrameRate rate;
};

// How a format lays out the chroma after the luma.
enum class ChromaLayout {
  kPairs,   // Cr/Cb or Cb/Cr pairs, as the NV21 frame holds them
  kPlanes,  // a whole plane of one, then a whole plane of the other
};

struct OutputFormat {
  const char *name;
  const char *help;  // a few words for --help
  // Every format starts with the NV21 frame's luma as it is; the chroma
  // follows in this layout, Cb first or Cr first.
  ChromaLayout chroma;
  bool cbFirst;
  // The stream's header; nullptr: none.
  std::string (*streamHeader)(const StreamFacts &facts);
  const char *frameHeader;  // written before each frame; nullptr: none
};

extern const OutputFormat kOutputFormats[];  // the first is the default
extern const size_t kOutputFormatCount;

// False for NV21's own order: its pairs are written as they are.
bool RewritesChroma(const OutputFormat &format);
// The chroma in the format's order: 2 * pairs bytes to `out` from the NV21
// frame's Cr/Cb pairs `vu`.
void ChromaFromNv21(const OutputFormat &format, const uint8_t *vu, size_t pairs, uint8_t *out);

// nullptr for a name that is in no row.
const OutputFormat *FindOutputFormat(const std::string &name);
// "nv21, nv12, i420 or y4m", for messages.
std::string OutputFormatNames();

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_OUTPUT_FORMAT_H
