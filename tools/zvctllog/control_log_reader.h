// Reads a control-log file as a run of 32-byte records. The file has no
// header; every field is a little-endian 32-bit integer, whatever the byte
// order of the machine reading it.
#ifndef ZV_TOOLS_ZVCTLLOG_CONTROL_LOG_READER_H
#define ZV_TOOLS_ZVCTLLOG_CONTROL_LOG_READER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

namespace zvctllog {

constexpr size_t kRecordBytes = 32;

struct Record {
  uint32_t timeMs;
  int32_t pid;
  int32_t tid;
  int32_t value[5];
};

Record DecodeRecord(const uint8_t (&bytes)[kRecordBytes]);

enum class ReadResult { kRecord, kEnd, kPartial, kError };

class RecordReader {
 public:
  explicit RecordReader(FILE *stream) : stream_(stream) {}

  // kRecord fills `record`; kPartial leaves the trailing bytes in
  // partial()/partialSize(); kError leaves errno from the stream.
  ReadResult Next(Record *record);

  // Byte offset of the next record (of the partial record after kPartial).
  uint64_t offset() const { return offset_; }
  const uint8_t *partial() const { return buffer_; }
  size_t partialSize() const { return partialSize_; }

 private:
  FILE *stream_;
  uint64_t offset_ = 0;
  uint8_t buffer_[kRecordBytes] = {};
  size_t partialSize_ = 0;
};

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_CONTROL_LOG_READER_H
