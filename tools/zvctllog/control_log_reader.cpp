#include "zvctllog/control_log_reader.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zvctllog/wait.h"

namespace zvctllog {
namespace {

uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// True when the file holds `size` bytes equal to `want` at `at`; false with
// errno 0 when it does not, or with errno when it cannot be read.
bool Holds(int fd, uint64_t at, const uint8_t *want, size_t size) {
  uint8_t now[2 * kRecordBytes] = {};
  size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, now + got, size - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = 0;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  errno = 0;
  return memcmp(now, want, size) == 0;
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
    if (watchedOutput_ >= 0) {
      const Wake wake = WaitFor(fd_, watchedOutput_, -1, stop_);
      if (wake == Wake::kStopped) return ReadResult::kInterrupted;
      if (wake == Wake::kOutputGone) return ReadResult::kOutputGone;
      if (wake == Wake::kError) return ReadResult::kError;
    }
    const ssize_t n = read(fd_, buffer_ + end_, sizeof buffer_ - end_);
    if (n < 0 && errno == EINTR) {
      if (stop_ != nullptr && *stop_) return ReadResult::kInterrupted;
      continue;
    }
    if (n < 0) return ReadResult::kError;
    if (n == 0) return end_ == 0 ? ReadResult::kEnd : ReadResult::kPartial;
    // Looked at after the read, so that a change made just before it shows.
    if (confirmReads_ && readOffset() > 0) {
      const FileCheck check = CheckHeld(end_);
      if (check == FileCheck::kError) return ReadResult::kError;
      if (check == FileCheck::kChanged) return ReadResult::kChanged;
    }
    end_ += static_cast<size_t>(n);
  }
  *record = DecodeRecord(buffer_ + begin_);
  if (offset_ == 0) memcpy(first_, buffer_ + begin_, kRecordBytes);
  memcpy(last_, buffer_ + begin_, kRecordBytes);
  begin_ += kRecordBytes;
  offset_ += kRecordBytes;
  return ReadResult::kRecord;
}

FileCheck RecordReader::Check() const { return CheckHeld(end_ - begin_); }

FileCheck RecordReader::CheckHeld(size_t heldSize) const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return FileCheck::kError;
  const uint64_t read = offset_ + heldSize;
  if (static_cast<uint64_t>(st.st_size) < read) {
    if (st.st_size != 0) return FileCheck::kChanged;
    // A size of 0 with bytes to read is a file that does not count its bytes
    // (/proc): no size or byte tells a cut there from a change in place, so
    // it is taken as unchanged, and only bytes past those read are new.
    uint8_t byte;
    ssize_t n;
    do {
      n = pread(fd_, &byte, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FileCheck::kError;
    return n == 0 ? FileCheck::kChanged : FileCheck::kSame;
  }
  // The last whole record and what follows it up to `read` (the partial
  // record held, once Next() has found no whole one), as one run of bytes;
  // the first record unless that run holds it.
  uint8_t held[2 * kRecordBytes];
  const size_t lastSize = offset_ >= kRecordBytes ? kRecordBytes : 0;
  const uint64_t from = offset_ - lastSize;
  const size_t size = static_cast<size_t>(read - from < sizeof held ? read - from : sizeof held);
  memcpy(held, last_, lastSize);
  memcpy(held + lastSize, partial(), size - lastSize);
  bool same = Holds(fd_, from, held, size);
  if (same && from > 0) same = Holds(fd_, 0, first_, kRecordBytes);
  if (same) return FileCheck::kSame;
  return errno == 0 ? FileCheck::kChanged : FileCheck::kError;
}

bool RecordReader::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) < 0) return false;
  offset_ = 0;
  begin_ = 0;
  end_ = 0;
  return true;
}

}  // namespace zvctllog
