#include "zvrotate/input/frame_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

namespace zvrotate {
namespace {

// A huge page on x86-64 and on AArch64 with 4 KiB pages.
constexpr size_t kHugeBytes = size_t{2} << 20;

}  // namespace

BufferPlan PlanBuffer(size_t bytes, size_t pageBytes) {
  // A frame smaller than a huge page keeps small pages: one huge page
  // would be more memory to clear than the frame itself.
  const size_t unit = bytes >= kHugeBytes ? kHugeBytes : pageBytes;
  // Whole units, on a unit's boundary: the spare head and tail of a larger
  // mapping are given back.
  const size_t length = (std::max<size_t>(bytes, 1) + unit - 1) / unit * unit;
  return {unit, length, length + unit};
}

uintptr_t AlignUp(uintptr_t begin, size_t unit) { return (begin + unit - 1) / unit * unit; }

FrameBuffer::FrameBuffer(size_t bytes) {
  const BufferPlan plan = PlanBuffer(bytes, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  void *at =
      mmap(nullptr, plan.reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t begin = reinterpret_cast<uintptr_t>(at);
  const uintptr_t aligned = AlignUp(begin, plan.unit);
  if (aligned > begin) munmap(at, aligned - begin);
  const uintptr_t end = begin + plan.reserve;
  if (end > aligned + plan.length) {
    munmap(reinterpret_cast<void *>(aligned + plan.length), end - aligned - plan.length);
  }
  data_ = reinterpret_cast<uint8_t *>(aligned);
  mapped_ = plan.length;
#ifdef MADV_HUGEPAGE
  if (plan.unit == kHugeBytes) madvise(data_, mapped_, MADV_HUGEPAGE);  // advice only
#endif
}

FrameBuffer::~FrameBuffer() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

FrameBuffer::FrameBuffer(FrameBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

FrameBuffer &FrameBuffer::operator=(FrameBuffer &&other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) munmap(data_, mapped_);
    data_ = std::exchange(other.data_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

}  // namespace zvrotate
