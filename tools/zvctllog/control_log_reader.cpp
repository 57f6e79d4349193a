/*
 * Reads a descriptor in large blocks and hands out one decoded record per call to Next. Bytes
 * between begin_ and end_ are read but not yet handed out, and offset_ is the file position of
 * begin_, so the three must change together.
 */
#include "zvctllog/control_log_reader.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

namespace zvctllog {
namespace {

uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The fields hold 32-bit two's-complement patterns.
int32_t Signed(uint32_t bits) {
  // Avoids converting an out-of-range value: for 0xFFFFFFFE, ~bits is 1 and the result -1 - 1 =
  // -2.
  return bits <= INT32_MAX ? static_cast<int32_t>(bits) : -static_cast<int32_t>(~bits) - 1;
}

}  // namespace

Record DecodeRecord(const uint8_t *bytes) {
  Record r;
  r.timeMs = Le32(bytes);
  r.pid = Signed(Le32(bytes + 4));
  r.tid = Signed(Le32(bytes + 8));
  for (int i = 0; i < 5; ++i) r.value[i] = Signed(Le32(bytes + 12 + 4 * i));
  return r;
}

ReadResult RecordReader::Next(Record *record) {
  while (!HasRecord()) {
    // Keep the bytes of a record begun, and read behind them.
    memmove(buffer_, buffer_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // Fewer than 32 bytes are held here, so there is always room and a return of 0 means end of
    // input.
    const ssize_t n = read(fd_, buffer_ + end_, sizeof buffer_ - end_);
    if (n < 0 && errno == EINTR) {
      if (stop_ != nullptr && *stop_) return ReadResult::kInterrupted;
      continue;
    }
    if (n < 0) return ReadResult::kError;
    if (n == 0) return end_ == 0 ? ReadResult::kEnd : ReadResult::kPartial;
    end_ += static_cast<size_t>(n);
  }
  *record = DecodeRecord(buffer_ + begin_);
  begin_ += kRecordBytes;
  offset_ += kRecordBytes;
  return ReadResult::kRecord;
}

bool RecordReader::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) < 0) return false;
  offset_ = 0;
  begin_ = 0;
  end_ = 0;
  return true;
}

}  // namespace zvctllog
