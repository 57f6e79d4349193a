// zvrotate: rotates raw YUV 4:2:0 frames or a Y4M stream into NV21 (or NV12,
// I420, Y4M) with libzvutils.
//
// Exit status: 0 done; 2 bad arguments or input, unreadable input or
// unwritable output, with one line on stderr; a file output is then left as
// it was. A cleanup signal ends the run with that signal's status.
#include <stdio.h>
#include <zvutils.h>

#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "zvrotate/cleanup_signals.h"
#include "zvrotate/frame_input.h"
#include "zvrotate/nv21_rotation.h"
#include "zvrotate/options.h"
#include "zvrotate/output_file.h"
#include "zvrotate/output_format.h"
#include "zvrotate/png_preview.h"
#include "zvrotate/progress.h"
#include "zvrotate/sample_frame.h"
#include "zvrotate/tool_error.h"

namespace {

constexpr int kExitFailure = 2;

using namespace zvrotate;

std::string Frames(int64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

// No output may be the input, and the preview may not be the output.
void RefuseOverlaps(const FrameInput &in, const OutputFile &out, const OutputFile *preview) {
  const struct stat &i = in.status();
  auto isInput = [&](const OutputFile &f) {
    return S_ISREG(i.st_mode) && f.exists() && f.status().st_dev == i.st_dev &&
           f.status().st_ino == i.st_ino;
  };
  if (isInput(out)) {
    throw ToolError(out.name() + " is the input file " + in.name() + ": refusing to overwrite it");
  }
  if (preview != nullptr && isInput(*preview)) {
    throw ToolError("preview " + preview->name() + " is the input file " + in.name() +
                    ": refusing to overwrite it");
  }
  if (preview != nullptr && !out.direct() && preview->SameAs(out)) {
    throw ToolError("preview " + preview->name() + " is the output file " + out.name());
  }
  if (preview != nullptr && out.direct() && out.exists() && preview->exists() &&
      preview->SameAs(out)) {
    throw ToolError("preview " + preview->name() + " is the output " + out.name());
  }
}

int WriteSample(const Options &o) {
  const std::vector<uint8_t> frame = MakeSampleFrame(o.layout);
  OutputFile out(o.sampleOut);
  out.Open();
  out.Write(frame.data(), frame.size());
  out.Close();
  OutputFile::CommitTogether({&out});
  return 0;
}

int Run(int argc, char **argv) {
  Options o = ParseOptions(argc, argv);
  if (o.help) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (o.version) {
    printf("zvrotate (zvutils) %s\n", ZVUTILS_VERSION_STRING);
    return 0;
  }
  InstallCleanupHandlers();
  if (!o.sampleOut.empty()) return WriteSample(o);

  FrameInput input(o.input);
  ResolveLayout(&o, input.isY4m() ? &input.y4m() : nullptr);
  OutputFile output(o.output);
  std::unique_ptr<OutputFile> preview;
  if (!o.preview.empty()) preview = std::make_unique<OutputFile>(o.preview);
  RefuseOverlaps(input, output, preview.get());
  input.Begin(o.layout.frameBytes, o.skip);
  if (preview && input.knownFrames() > 0 &&
      o.previewFrame >=
          std::min<int64_t>(input.knownFrames(), o.frames < 0 ? INT64_MAX : o.frames)) {
    throw ToolError(
        "--preview-frame " + std::to_string(o.previewFrame) + ": only " +
        Frames(std::min<int64_t>(input.knownFrames(), o.frames < 0 ? INT64_MAX : o.frames)) +
        " to write");
  }

  const int32_t outWidth = OutputWidth(o.layout, o.angle);
  const int32_t outHeight = OutputHeight(o.layout, o.angle);
  const size_t outBytes = static_cast<size_t>(PackedFrameBytes(outWidth, outHeight));
  // Left uninitialised, so that a frame's memory is taken only as it is
  // written.
  std::unique_ptr<uint8_t[]> nv21(new uint8_t[outBytes]);
  std::unique_ptr<uint8_t[]> converted(o.format == OutputFormat::kNv21 ? nullptr
                                                                       : new uint8_t[outBytes]);

  output.Open();
  if (preview) preview->Open();
  if (o.format == OutputFormat::kY4m) {
    // A quarter turn turns the pixels' shape too; chroma samples keep their
    // place, so only a frame left as it was keeps its siting.
    const Y4mHeader *in = input.isY4m() ? &input.y4m() : nullptr;
    std::string aspect = in != nullptr ? in->aspect : "";
    const size_t colon = aspect.find(':');
    if (colon != std::string::npos && (o.angle == 90 || o.angle == 270)) {
      aspect = aspect.substr(colon + 1) + ":" + aspect.substr(0, colon);
    }
    const std::string chroma = in != nullptr && o.angle == 0 ? in->chroma : "420jpeg";
    const FrameRate rate = o.rateGiven || in == nullptr || !in->rateKnown ? o.rate : in->rate;
    const std::string header = Y4mStreamHeader(outWidth, outHeight, rate, aspect, chroma);
    output.Write(header.data(), header.size());
  }

  const int64_t total =
      o.frames < 0
          ? input.knownFrames()
          : std::min<int64_t>(o.frames, input.knownFrames() > 0 ? input.knownFrames() : o.frames);
  Progress progress(total);
  int64_t written = 0;
  while (o.frames < 0 || written < o.frames) {
    const uint8_t *frame = input.Next();
    if (frame == nullptr) break;
    RotateFrameToNv21(o.layout, frame, o.angle, nv21.get());
    if (preview && written == o.previewFrame) {
      std::string reason;
      if (!WriteNv21Png(preview->stream(), nv21.get(), outWidth, outHeight, &reason)) {
        throw ToolError("cannot write " + preview->name() + ": " + reason);
      }
    }
    if (o.format == OutputFormat::kY4m) output.Write("FRAME\n", 6);
    if (o.format == OutputFormat::kNv21) {
      output.Write(nv21.get(), outBytes);
    } else {
      FromNv21(o.format, nv21.get(), outWidth, outHeight, converted.get());
      output.Write(converted.get(), outBytes);
    }
    // A reader at the other end of a pipe sees each frame as it is done.
    if (output.direct()) output.Flush();
    progress.Update(++written);
  }

  if (!input.truncated().empty()) {
    if (output.direct() && written > 0) {
      output.Close();
      throw ToolError(input.truncated() + "; " + Frames(written) + " written to " + output.name() +
                      " before it");
    }
    throw ToolError(input.truncated() + (output.direct() ? "" : "; nothing written"));
  }
  if (written == 0) {
    throw ToolError(input.name() + " ended after " + Frames(input.framesRead()) + ": --skip " +
                    std::to_string(o.skip) + " leaves none");
  }
  if (preview && o.previewFrame >= written) {
    throw ToolError("--preview-frame " + std::to_string(o.previewFrame) + ": only " +
                    Frames(written) + " written");
  }
  output.Close();
  if (preview) preview->Close();
  std::vector<OutputFile *> group;
  if (preview) group.push_back(preview.get());
  group.push_back(&output);
  OutputFile::CommitTogether(group);
  progress.Finish(written);
  return 0;
}

// The one line of a failed run, on a line of its own.
void Report(const std::string &line) {
  EndProgressLine();
  fprintf(stderr, "zvrotate: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  try {
    return Run(argc, argv);
  } catch (const ToolError &e) {
    Report(e.what());
  } catch (const std::bad_alloc &) {
    Report("out of memory");
  } catch (const std::exception &e) {
    Report(std::string("internal error: ") + e.what());
  } catch (...) {
    Report("internal error");
  }
  return kExitFailure;
}
