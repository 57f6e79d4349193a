// Reads a control-log file as a run of 32-byte records. The file has no
// header; the library writes every field as a 32-bit integer in the
// device's native byte order, which is little-endian on the target, and
// this reader takes them as little-endian whatever machine it runs on.
#ifndef ZV_TOOLS_ZVCTLLOG_CONTROL_LOG_READER_H
#define ZV_TOOLS_ZVCTLLOG_CONTROL_LOG_READER_H

#include <stddef.h>
#include <stdint.h>

namespace zvctllog {

constexpr size_t kRecordBytes = 32;

struct Record {
  uint32_t timeMs;
  int32_t pid;
  int32_t tid;
  int32_t value[5];
};

Record DecodeRecord(const uint8_t *bytes);

enum class ReadResult { kRecord, kEnd, kPartial, kError, kInterrupted, kOutputGone, kChanged };

// Whether a followed file still holds, where it was read, the bytes read.
enum class FileCheck { kSame, kChanged, kError };

class RecordReader {
 public:
  // `stop`, when set by a signal handler, makes a read that the signal
  // interrupted return kInterrupted.
  RecordReader(int fd, const volatile int *stop) : fd_(fd), stop_(stop) {}

  // Before each read, waits for the input while watching `out`: a pipe or
  // terminal followed ends (kOutputGone) when the output's reader goes, even
  // while no byte comes.
  void WatchOutput(int out) { watchedOutput_ = out; }

  // For a regular file followed: each read that goes on from bytes already
  // read is confirmed by Check() before its bytes are used, as the file may
  // have been cut and written again since the last look (while the output
  // stalled, or between that look and the read). kChanged then: the new
  // bytes are dropped, and what was held before the read is kept, for a
  // report before Rewind().
  void ConfirmEachRead() { confirmReads_ = true; }

  // kRecord fills `record`. kEnd: no byte is left for now; kPartial: fewer
  // than 32 are, in partial()/partialSize(). Either way, bytes appended to
  // the file later are read by the next call. kError leaves errno.
  ReadResult Next(Record *record);

  // For a file followed: kChanged when it is shorter than what was read of
  // it, or when its first record, its last whole record read or the partial
  // record held differ from the file's bytes at their offsets (a file cut
  // and written again between two looks). A file whose size says 0 while it
  // has bytes to read (/proc) is kSame: its size tells nothing, and its
  // bytes may change at every read. kError leaves errno.
  FileCheck Check() const;

  // True when the next record is already read, so Next() will not wait.
  bool HasRecord() const { return end_ - begin_ >= kRecordBytes; }

  // Byte offset of the next record (of the partial record after kPartial).
  uint64_t offset() const { return offset_; }
  // Bytes of the file read so far: where the next read starts.
  uint64_t readOffset() const { return offset_ + (end_ - begin_); }
  const uint8_t *partial() const { return buffer_ + begin_; }
  size_t partialSize() const { return end_ - begin_; }

  // Reads on from the file's start, as a file that Check() found changed is
  // written again from there; the bytes held are dropped. False leaves
  // errno.
  bool Rewind();

 private:
  // Check() with only the first `held` bytes held counted as read.
  FileCheck CheckHeld(size_t held) const;

  int fd_;
  const volatile int *stop_;
  int watchedOutput_ = -1;
  bool confirmReads_ = false;
  uint64_t offset_ = 0;
  // The first record read and the last, as read, for Check().
  uint8_t first_[kRecordBytes] = {};
  uint8_t last_[kRecordBytes] = {};
  uint8_t buffer_[64 * kRecordBytes * 32];
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_CONTROL_LOG_READER_H
