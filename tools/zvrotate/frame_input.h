// Frames of a raw input file or stream, each frameBytes long. A length that
// is not a whole number of frames, an empty input and a read error all throw
// ToolError; for a regular file this happens before the first frame is
// handed out, so nothing is written for a bad file.
#ifndef ZV_TOOLS_ZVROTATE_FRAME_INPUT_H
#define ZV_TOOLS_ZVROTATE_FRAME_INPUT_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace zvrotate {

class FrameInput {
 public:
  // path "-": stdin. readAllFirst: a stream (pipe, terminal) is read to its
  // end before the first frame, so that its length is checked before
  // anything is written to a destination that cannot be taken back (stdout).
  FrameInput(const std::string &path, int64_t frameBytes, bool readAllFirst);
  ~FrameInput();
  FrameInput(const FrameInput &) = delete;
  FrameInput &operator=(const FrameInput &) = delete;

  // The number of frames when known in advance, otherwise 0.
  int64_t knownFrames() const { return knownFrames_; }

  // The next frame, or nullptr after the last one.
  const uint8_t *Next();

 private:
  void CheckLength(int64_t length) const;
  [[noreturn]] void ReadFailed(int error) const;
  size_t ReadFully(uint8_t *data, size_t size);

  std::string name_;
  FILE *stream_ = nullptr;
  bool ownsStream_ = false;
  int64_t frameBytes_;
  int64_t knownFrames_ = 0;
  int64_t framesRead_ = 0;
  std::vector<uint8_t> buffer_;  // one frame, or the whole stream
  bool buffered_ = false;
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_FRAME_INPUT_H
