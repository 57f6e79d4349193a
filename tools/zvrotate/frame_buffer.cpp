#include "zvrotate/frame_buffer.h"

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

FrameBuffer::FrameBuffer(size_t bytes) {
  // A frame smaller than a huge page keeps small pages: one huge page
  // would be more memory to clear than the frame itself.
  const size_t unit = bytes >= kHugeBytes ? kHugeBytes : static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Whole units, on a unit's boundary: the spare head and tail of a larger
  // mapping are given back.
  const size_t rounded = (std::max<size_t>(bytes, 1) + unit - 1) / unit * unit;
  const size_t spare = rounded + unit;
  void *at = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t begin = reinterpret_cast<uintptr_t>(at);
  const uintptr_t aligned = (begin + unit - 1) / unit * unit;
  if (aligned > begin) munmap(at, aligned - begin);
  const uintptr_t end = begin + spare;
  if (end > aligned + rounded) {
    munmap(reinterpret_cast<void *>(aligned + rounded), end - aligned - rounded);
  }
  data_ = reinterpret_cast<uint8_t *>(aligned);
  mapped_ = rounded;
#ifdef MADV_HUGEPAGE
  if (unit == kHugeBytes) madvise(data_, mapped_, MADV_HUGEPAGE);  // advice only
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
