// Memory for one frame, taken from the system only as the frame fills it
// (nothing is touched in advance, so a frame that never arrives costs
// nothing), in huge pages where the system gives them and the frame fills
// at least one: a frame then costs a few page faults instead of hundreds,
// and a quarter turn, which writes across every row of its destination,
// walks a few pages instead of thousands.
#ifndef ZV_TOOLS_ZVROTATE_INPUT_FRAME_BUFFER_H
#define ZV_TOOLS_ZVROTATE_INPUT_FRAME_BUFFER_H

#include <stddef.h>
#include <stdint.h>

namespace zvrotate {

// Where a buffer of `bytes` goes: in whole units (a huge page, or a small
// page of `pageBytes` for a frame smaller than a huge page), from a unit's
// boundary, inside a mapping of `reserve` bytes, which holds `length` bytes
// from a boundary wherever the system places it.
struct BufferPlan {
  size_t unit;
  size_t length;
  size_t reserve;
};
BufferPlan PlanBuffer(size_t bytes, size_t pageBytes);
// The first unit boundary at or after `begin`.
uintptr_t AlignUp(uintptr_t begin, size_t unit);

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

#endif  // ZV_TOOLS_ZVROTATE_INPUT_FRAME_BUFFER_H
