// Test buffers that sit against an inaccessible page, so that a read or
// write one byte outside them faults instead of passing unnoticed.
#ifndef ZV_TESTS_FAKES_GUARDED_BUFFER_H
#define ZV_TESTS_FAKES_GUARDED_BUFFER_H

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace test_support {

class GuardedBuffer {
 public:
  enum class Guard { kBefore, kAfter };

  // `size` usable bytes, flush against a PROT_NONE page on the chosen side
  // (and a second one on the other side, page-rounded away).
  GuardedBuffer(size_t size, Guard guard) : size_(size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t body = (size + page - 1) / page * page + page;
    mapped_ = 2 * page + body;
    void *m = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t *>(m);
    mprotect(base_, page, PROT_NONE);
    mprotect(base_ + page + body, page, PROT_NONE);
    data_ = guard == Guard::kBefore ? base_ + page : base_ + page + body - size;
  }
  ~GuardedBuffer() { munmap(base_, mapped_); }
  GuardedBuffer(const GuardedBuffer &) = delete;
  GuardedBuffer &operator=(const GuardedBuffer &) = delete;

  uint8_t *data() { return data_; }
  size_t size() const { return size_; }

 private:
  size_t size_;
  size_t mapped_;
  uint8_t *base_;
  uint8_t *data_;
};

}  // namespace test_support

#endif  // ZV_TESTS_FAKES_GUARDED_BUFFER_H
