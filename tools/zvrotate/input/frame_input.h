// Frames of a raw input or a Y4M stream, read one at a time, so memory stays
// at one frame whatever the input's length.
//
// Every input, a regular file too, is read with reads of a whole frame
// into one buffer of huge pages, used again for every frame: measured
// against mapping a file, the copy costs less than setting up and tearing
// down the mapping's small pages, and a quarter turn reads the buffer
// across many rows at once, which the huge pages serve from a few entries
// of the address cache. A pipe is given a larger buffer, and a read that
// brings less than a frame is followed by the next at once.
//
// A raw regular file is measured first: a length that is not a whole number
// of frames, or an empty file, throws ToolError before the first frame is
// handed out; a Y4M regular file must hold at least one frame of its
// header's size. A stream (a pipe, a terminal) and the rest of a Y4M input
// can only be judged at their end: Next() then returns nullptr and
// truncated() says what was wrong, after every whole frame has been handed
// out. A header line may end in CR LF.
#ifndef ZV_TOOLS_ZVROTATE_INPUT_FRAME_INPUT_H
#define ZV_TOOLS_ZVROTATE_INPUT_FRAME_INPUT_H

#include <stdint.h>
#include <sys/stat.h>

#include <string>

#include "zvrotate/input/frame_buffer.h"
#include "zvrotate/input/y4m.h"

namespace zvrotate {

class FrameInput {
 public:
  // path "-": stdin. Opens the input and reads a Y4M stream header if the
  // input starts with one. Throws ToolError.
  explicit FrameInput(const std::string &path);
  ~FrameInput();
  FrameInput(const FrameInput &) = delete;
  FrameInput &operator=(const FrameInput &) = delete;

  const std::string &name() const { return name_; }
  const struct stat &status() const { return status_; }
  bool isY4m() const { return isY4m_; }
  const Y4mHeader &y4m() const { return y4m_; }

  // Sets the frame size and passes over `skip` frames (seeking in a regular
  // raw file). Throws ToolError for a bad raw regular file.
  void Begin(int64_t frameBytes, int64_t skip);

  // Frames that will be handed out after the skipped ones when known in
  // advance, otherwise 0.
  int64_t knownFrames() const { return knownFrames_; }

  // The next frame (frameBytes bytes), or nullptr at the end.
  const uint8_t *Next();

  // After Next() returned nullptr: empty for a clean end, otherwise why the
  // input is not a whole number of frames.
  const std::string &truncated() const { return truncated_; }
  // Whole frames read, the skipped ones included.
  int64_t framesRead() const { return framesRead_; }

 private:
  size_t ReadSome(uint8_t *data, size_t size);  // one read(), 0 at the end
  size_t Read(uint8_t *data, size_t size);      // until `size` or the end
  int ReadLine(std::string *line);              // 1 a line, 0 the end, -1 cut short or too long
  [[noreturn]] void ReadFailed(int error) const;
  std::string NotWhole(int64_t length, int64_t frameSize) const;

  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  struct stat status_ = {};
  bool isY4m_ = false;
  Y4mHeader y4m_;
  int64_t frameBytes_ = 0;
  int64_t knownFrames_ = 0;
  int64_t framesRead_ = 0;
  bool measured_ = false;  // a raw regular file: knownFrames_ is exact
  int64_t remaining_ = 0;  // measured: frames still to hand out
  bool ended_ = false;
  std::string truncated_;
  FrameBuffer frame_;
  // Bytes read ahead of the frames: the Y4M sniff, header lines.
  uint8_t ahead_[65536];
  size_t aheadBegin_ = 0;
  size_t aheadEnd_ = 0;
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_INPUT_FRAME_INPUT_H
