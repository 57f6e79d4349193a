// One run of zvrotate over its input, in the order it happens: opening the
// input and the outputs, the stream header, the frames, and the commit that
// makes the files appear.
#ifndef ZV_TOOLS_ZVROTATE_RUN_CONVERSION_H
#define ZV_TOOLS_ZVROTATE_RUN_CONVERSION_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <optional>

#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/input/frame_input.h"
#include "zvrotate/output/output_file.h"
#include "zvrotate/run/options.h"
#include "zvrotate/run/progress.h"

namespace zvrotate {

// Frames a run will write, when known in advance: the input's known
// frames (0: unknown) within --frames (-1: all), or --frames itself for an
// input of unknown length; 0 when neither tells.
int64_t FramesToWrite(int64_t knownFrames, int64_t frames);

class Conversion {
 public:
  // Starts the run's clock, opens the input, takes its layout (a Y4M
  // input's from its header), finds the outputs and refuses those that
  // overlap, and checks --preview-frame against the frames known to come.
  // Creates nothing. Throws ToolError.
  explicit Conversion(const Options *options);

  // Creates the outputs and writes the stream header, if the format has one.
  void WriteStreamHeader();
  // Turns and writes every frame the options choose.
  void ConvertFrames();
  // Reports an input that ended badly or gave too few frames, or makes the
  // outputs appear together. Throws ToolError.
  void Commit();

 private:
  // One frame to a temporary file, a band at a time; `band` holds a band's
  // turned rows, `chroma` its chroma in the output's order.
  void WriteBands(const uint8_t *frame, uint8_t *band, uint8_t *chroma);

  const Options &o_;
  Progress progress_;  // first: the run's clock starts with it
  FrameInput input_;
  FrameLayout layout_;
  std::optional<OutputFile> output_;
  std::unique_ptr<OutputFile> preview_;
  int64_t toWrite_ = 0;  // frames expected: known ones, within --frames; 0 unknown
  int32_t outWidth_ = 0;
  int32_t outHeight_ = 0;
  size_t outBytes_ = 0;
  int64_t written_ = 0;
  int32_t bandRows_ = 0;  // 0: whole frames
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_RUN_CONVERSION_H
