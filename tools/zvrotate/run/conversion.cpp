/*
 * Turns each frame of the input by the asked angle and writes the result, with an optional PNG of
 * one frame. The constructor settles input, layout, targets and sizes and creates no output file;
 * WriteStreamHeader() opens the outputs, ConvertFrames() fills them and Commit() finishes them, in
 * that order. Frames go to a temporary file in bands where that is possible, otherwise whole
 * through one buffer. The count of written frames is shared by the loop, the choice of the
 * previewed frame and the final checks. Errors leave as exceptions, so outputs not yet committed
 * are dropped.
 */
#include "zvrotate/run/conversion.h"

#include <string.h>
#include <sys/uio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zvrotate/geometry/nv21_rotation.h"
#include "zvrotate/input/frame_buffer.h"
#include "zvrotate/output/output_format.h"
#include "zvrotate/output/png_preview.h"
#include "zvrotate/run/tool_error.h"

namespace zvrotate {
namespace {

std::string Frames(int64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

// No output may be the input, and the preview may not be the output.
void RefuseOverlaps(const FrameInput &in, const OutputFile &out, const OutputFile *preview) {
  const struct stat &i = in.status();
  // Device and inode identify the file whatever path led to it. Only a regular input is compared,
  // so a device or terminal may serve as both ends. The exists() test comes first because a target
  // that does not exist yet has no status to compare.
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
  // Here the output will be created or replaced, so a shared name counts even when neither file
  // exists yet. For a direct output, below, both must exist.
  if (preview != nullptr && !out.direct() && preview->SameAs(out)) {
    throw ToolError("preview " + preview->name() + " is the output file " + out.name());
  }
  if (preview != nullptr && out.direct() && out.exists() && preview->exists() &&
      preview->SameAs(out)) {
    throw ToolError("preview " + preview->name() + " is the output " + out.name());
  }
}

}  // namespace

// A negative `frames` means no limit, and a result of 0 means the total is unknown. With 10 known
// frames, -1 gives 10 and 3 gives 3; with none known, -1 gives 0 and 3 gives 3, which the input
// may still fall short of.
int64_t FramesToWrite(int64_t knownFrames, int64_t frames) {
  if (knownFrames > 0) return std::min<int64_t>(knownFrames, frames < 0 ? INT64_MAX : frames);
  return std::max<int64_t>(frames, 0);
}

Conversion::Conversion(const Options *options)
    : o_(*options),
      input_(o_.input),
      layout_(InputLayout(o_, input_.isY4m() ? &input_.y4m() : nullptr)) {
  output_.emplace(o_.output);
  if (!o_.preview.empty()) preview_ = std::make_unique<OutputFile>(o_.preview);
  // Must come before anything is opened for writing, since a direct target cannot be restored
  // afterwards.
  RefuseOverlaps(input_, *output_, preview_.get());
  input_.Begin(layout_.frameBytes, o_.skip);
  const int64_t known = input_.knownFrames();
  toWrite_ = FramesToWrite(known, o_.frames);
  progress_.SetTotal(toWrite_);
  // The preview index counts written frames from 0, after the skipped ones: with 3 to write, 2 is
  // the last valid. Without a known count this has to wait for Commit().
  if (preview_ && known > 0 && o_.previewFrame >= toWrite_) {
    throw ToolError("--preview-frame " + std::to_string(o_.previewFrame) + ": only " +
                    Frames(toWrite_) + " to write");
  }
  outWidth_ = OutputWidth(layout_, o_.angle);
  outHeight_ = OutputHeight(layout_, o_.angle);
  outBytes_ = static_cast<size_t>(PackedFrameBytes(outWidth_, outHeight_));
}

void Conversion::WriteStreamHeader() {
  output_->Open();
  if (preview_) preview_->Open();
  // Two names that reach one file only once both exist.
  if (preview_ && preview_->SameTemporaryAs(*output_)) {
    throw ToolError("preview " + preview_->name() + " is the output file " + output_->name());
  }
  if (o_.format->streamHeader == nullptr) return;
  StreamFacts facts;
  facts.width = outWidth_;
  facts.height = outHeight_;
  facts.angle = o_.angle;
  facts.input = input_.isY4m() ? &input_.y4m() : nullptr;
  facts.rateGiven = o_.rateGiven;
  facts.rate = o_.rate;
  const std::string header = o_.format->streamHeader(facts);
  // Written once, ahead of every frame, so the offsets that WriteBands() passes are relative to
  // the end of this header.
  output_->Write(header.data(), header.size());
}

void Conversion::ConvertFrames() {
  FrameBuffer nv21(outBytes_);
  // Only the chroma differs between the formats: the luma is written from
  // the NV21 frame itself.
  const size_t luma = static_cast<size_t>(outWidth_) * static_cast<size_t>(outHeight_);
  const size_t pairs = (outBytes_ - luma) / 2;
  const OutputFormat &format = *o_.format;
  FrameBuffer chroma;
  if (RewritesChroma(format)) chroma = FrameBuffer(2 * pairs);
  const char *frameHeader = format.frameHeader;
  FrameBuffer band, bandChroma;
  // placeable() is true only once the temporary file exists, so the outputs must be open by now. A
  // pipe or other direct output gets whole frames in order.
  if (output_->placeable()) bandRows_ = BandRows(layout_, o_.angle);
  if (bandRows_ > 0) {
    const size_t chromaBytes = static_cast<size_t>(PackedFrameBytes(outWidth_, bandRows_)) -
                               static_cast<size_t>(outWidth_) * static_cast<size_t>(bandRows_);
    band = FrameBuffer(static_cast<size_t>(PackedFrameBytes(outWidth_, bandRows_)));
    if (RewritesChroma(format)) bandChroma = FrameBuffer(chromaBytes);
  }
  // A negative limit runs until the input has no more frames.
  while (o_.frames < 0 || written_ < o_.frames) {
    const uint8_t *frame = input_.Next();
    if (frame == nullptr) break;
    // The previewed frame is turned whole, for the preview.
    if (bandRows_ > 0 && !(preview_ && written_ == o_.previewFrame)) {
      // WriteBands() reads the old count for nothing, but the increment must follow it, so that an
      // exception leaves the frame uncounted.
      WriteBands(frame, band.data(), bandChroma.data());
      progress_.Update(++written_);
      continue;
    }
    RotateFrameToNv21(layout_, frame, o_.angle, nv21.data());
    if (preview_ && written_ == o_.previewFrame) {
      std::string reason;
      if (!WriteNv21Png(preview_->stream(), nv21.data(), outWidth_, outHeight_, &reason)) {
        throw ToolError("cannot write " + preview_->name() + ": " + reason);
      }
    }
    // The rewritten pairs go to a buffer of their own, as the conversion cannot be done in place;
    // an empty `chroma` means the NV21 pairs are written as they are.
    if (chroma) ChromaFromNv21(format, nv21.data() + luma, pairs, chroma.data());
    // The frame's header and its samples in one write: a reader at the
    // other end of a pipe sees each frame as soon as it is done.
    const struct iovec pieces[] = {
        {const_cast<char *>(frameHeader), frameHeader == nullptr ? 0 : strlen(frameHeader)},
        {nv21.data(), luma},
        {chroma ? chroma.data() : nv21.data() + luma, 2 * pairs}};
    output_->Write(pieces, 3);
    progress_.Update(++written_);
  }
}

// Turns one frame a band of output rows at a time and puts each part at its final offset. For 4x6
// I420 with a 6-byte header and bands of 4 rows, the second band has first 4 and rows 2: luma goes
// to 6 + 16 = 22, pairAt is 4, Cb goes to 30 + 4 = 34 and Cr to 30 + 6 + 4 = 40, ending at 42, the
// header plus 36 frame bytes.
void Conversion::WriteBands(const uint8_t *frame, uint8_t *band, uint8_t *chroma) {
  const OutputFormat &format = *o_.format;
  const size_t header = format.frameHeader == nullptr ? 0 : strlen(format.frameHeader);
  const size_t width = static_cast<size_t>(outWidth_);
  const size_t luma = width * static_cast<size_t>(outHeight_);
  const size_t rowPairs = (width + 1) / 2;
  const size_t pairs = (outBytes_ - luma) / 2;
  if (header > 0) output_->WriteAt(format.frameHeader, header, 0);
  // Bands must start on even rows, because two luma rows share one chroma row; only the last band
  // may have an odd number of rows, and its chroma count rounds up.
  for (int32_t first = 0; first < outHeight_; first += bandRows_) {
    const int32_t rows = std::min(bandRows_, outHeight_ - first);
    RotateFrameToNv21(BandSource(layout_, o_.angle, first, rows), frame, o_.angle, band);
    const size_t bandLuma = width * static_cast<size_t>(rows);
    const size_t bandPairs = rowPairs * static_cast<size_t>((rows + 1) / 2);
    // Where the band's first chroma pair goes, counted in pairs.
    const size_t pairAt = rowPairs * static_cast<size_t>(first / 2);
    output_->WriteAt(band, bandLuma, static_cast<off_t>(header + width * first));
    const off_t chromaAt = static_cast<off_t>(header + luma);
    const uint8_t *out = band + bandLuma;  // NV21's pairs, unless rewritten
    if (RewritesChroma(format)) {
      ChromaFromNv21(format, out, bandPairs, chroma);
      out = chroma;
    }
    if (format.chroma == ChromaLayout::kPairs) {
      output_->WriteAt(out, 2 * bandPairs, chromaAt + static_cast<off_t>(2 * pairAt));
    } else {
      // The band's part of each plane.
      output_->WriteAt(out, bandPairs, chromaAt + static_cast<off_t>(pairAt));
      output_->WriteAt(out + bandPairs, bandPairs, chromaAt + static_cast<off_t>(pairs + pairAt));
    }
  }
  // Only now, with every byte placed, may the end move; the next frame's offsets, or a whole frame
  // given to Write(), start from there.
  output_->Advance(static_cast<off_t>(header + outBytes_));
}

void Conversion::Commit() {
  OutputFile &output = *output_;
  // A direct output keeps the frames it already got, so it is closed and the message counts them.
  // A temporary file is left uncommitted and its target stays as it was.
  if (!input_.truncated().empty()) {
    if (output.direct() && written_ > 0) {
      output.Close();
      throw ToolError(input_.truncated() + "; " + Frames(written_) + " written to " +
                      output.name() + " before it");
    }
    throw ToolError(input_.truncated() + (output.direct() ? "" : "; nothing written"));
  }
  if (written_ == 0) {
    throw ToolError(input_.name() + " ended after " + Frames(input_.framesRead()) + ": --skip " +
                    std::to_string(o_.skip) + " leaves none");
  }
  if (preview_ && o_.previewFrame >= written_) {
    throw ToolError("--preview-frame " + std::to_string(o_.previewFrame) + ": only " +
                    Frames(written_) + " written");
  }
  // Both files are closed before either is renamed, so a failure to reach the disk shows up while
  // the old targets are still in place.
  output.Close();
  if (preview_) preview_->Close();
  std::vector<OutputFile *> group;
  if (preview_) group.push_back(preview_.get());
  group.push_back(&output);
  OutputFile::CommitTogether(group);
  progress_.Finish(written_);
}

}  // namespace zvrotate
