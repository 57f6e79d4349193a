// Memory for one frame, taken from the system only as the frame fills it
// (nothing is touched in advance, so a frame that never arrives costs
// nothing), in huge pages where the system gives them and the frame fills
// at least one: a frame then costs a few page faults instead of hundreds,
// and a quarter turn, which writes across every row of its destination,
// walks a few pages instead of thousands.
#ifndef ZV_TOOLS_ZVROTATE_FRAME_BUFFER_H
#define ZV_TOOLS_ZVROTATE_FRAME_BUFFER_H

#include <stddef.h>
#include <stdint.h>

namespace zvrotate {

class FrameBuffer {
 public:
  FrameBuffer() = default;
  // Throws std::bad_alloc when the system has no room for it.
  explicit FrameBuffer(size_t bytes);
  ~FrameBuffer();
  FrameBuffer(FrameBuffer &&other) noexcept;
  FrameBuffer &operator=(FrameBuffer &&other) noexcept;
  FrameBuffer(const FrameBuffer &) = delete;
  FrameBuffer &operator=(const FrameBuffer &) = delete;

  uint8_t *data() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  uint8_t *data_ = nullptr;
  size_t mapped_ = 0;
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_FRAME_BUFFER_H
