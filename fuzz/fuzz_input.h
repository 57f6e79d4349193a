// Splits a fuzzer's byte string into the typed pieces a target needs. Past
// the end every read answers zero or an empty text, so any input is usable.
#ifndef ZV_FUZZ_FUZZ_INPUT_H
#define ZV_FUZZ_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace zv_fuzz {

class Input {
 public:
  Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  // The next sizeof(T) bytes in native order, zero-filled past the end. One
  // bounded copy rather than a loop of Byte(): GCC 12 at -O2 misreads that
  // loop as writing past the array (-Wstringop-overflow).
  template <typename T>
  T Int() {
    uint8_t bytes[sizeof(T)] = {};
    const size_t n = left() < sizeof bytes ? left() : sizeof bytes;
    if (n > 0) memcpy(bytes, data_ + pos_, n);
    pos_ += n;
    T value;
    memcpy(&value, bytes, sizeof value);
    return value;
  }

  // An integer in [lo, hi].
  int32_t Range(int32_t lo, int32_t hi) {
    const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
    return lo + static_cast<int32_t>(Int<uint32_t>() % span);
  }

  // Bytes up to the next `stop` byte (consumed, not kept) or the end.
  std::string Until(uint8_t stop) {
    std::string out;
    while (pos_ < size_) {
      const uint8_t b = data_[pos_++];
      if (b == stop) break;
      out.push_back(static_cast<char>(b));
    }
    return out;
  }

  std::string Rest() {
    std::string out(reinterpret_cast<const char *>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return out;
  }

  size_t left() const { return size_ - pos_; }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

// A failed check: abort, so the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char *what);

}  // namespace zv_fuzz

#define ZV_FUZZ_CHECK(cond)                                          \
  do {                                                               \
    if (!(cond)) ::zv_fuzz::Fail(__FILE__ ": check failed: " #cond); \
  } while (0)

#endif  // ZV_FUZZ_FUZZ_INPUT_H
