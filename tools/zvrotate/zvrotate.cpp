// zvrotate: rotates raw YUV 4:2:0 frames into NV21 with libzvutils.
//
// Exit status: 0 done; 2 bad arguments or input, unreadable input or
// unwritable output, with one line on stderr and no output file.
#include <stdio.h>

#include <memory>
#include <new>
#include <vector>

#include "frame_input.h"
#include "nv21_rotation.h"
#include "options.h"
#include "output_file.h"
#include "png_preview.h"
#include "progress.h"
#include "sample_frame.h"
#include "tool_error.h"

namespace {

constexpr int kExitFailure = 2;

int Run(int argc, char **argv) {
  using namespace zvrotate;
  const Options o = ParseOptions(argc, argv);
  if (o.help) {
    fputs(kUsage, stdout);
    return 0;
  }

  if (!o.sampleOut.empty()) {
    const std::vector<uint8_t> frame = MakeSampleFrame(o.layout);
    OutputFile out(o.sampleOut);
    out.Write(frame.data(), frame.size());
    out.Commit();
    return 0;
  }

  FrameInput input(o.input, o.layout.frameBytes, OutputFile::WritesDirectly(o.output));
  OutputFile output(o.output);
  std::unique_ptr<OutputFile> preview;
  if (!o.preview.empty()) preview = std::make_unique<OutputFile>(o.preview);

  const int32_t outWidth = OutputWidth(o.layout, o.angle);
  const int32_t outHeight = OutputHeight(o.layout, o.angle);
  std::vector<uint8_t> nv21(static_cast<size_t>(PackedFrameBytes(outWidth, outHeight)));
  Progress progress(input.knownFrames());
  int64_t frames = 0;
  while (const uint8_t *frame = input.Next()) {
    RotateFrameToNv21(o.layout, frame, o.angle, nv21.data());
    if (frames == 0 && preview) {
      std::string reason;
      if (!WriteNv21Png(preview->stream(), nv21.data(), outWidth, outHeight, &reason)) {
        throw ToolError("cannot write " + o.preview + ": " + reason);
      }
    }
    output.Write(nv21.data(), nv21.size());
    progress.Update(++frames);
  }
  progress.Finish(frames);
  if (preview) preview->Commit();
  output.Commit();
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  try {
    return Run(argc, argv);
  } catch (const zvrotate::ToolError &e) {
    fprintf(stderr, "zvrotate: %s\n", e.what());
  } catch (const std::bad_alloc &) {
    fprintf(stderr, "zvrotate: out of memory\n");
  }
  return kExitFailure;
}
