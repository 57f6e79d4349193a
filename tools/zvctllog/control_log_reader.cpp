#include "control_log_reader.h"

namespace zvctllog {
namespace {

uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The fields hold 32-bit two's-complement patterns.
int32_t Signed(uint32_t bits) {
  return bits <= INT32_MAX ? static_cast<int32_t>(bits) : -static_cast<int32_t>(~bits) - 1;
}

}  // namespace

Record DecodeRecord(const uint8_t (&bytes)[kRecordBytes]) {
  Record r;
  r.timeMs = Le32(bytes);
  r.pid = Signed(Le32(bytes + 4));
  r.tid = Signed(Le32(bytes + 8));
  for (int i = 0; i < 5; ++i) r.value[i] = Signed(Le32(bytes + 12 + 4 * i));
  return r;
}

ReadResult RecordReader::Next(Record *record) {
  // fread keeps reading a pipe until it has the whole record or meets the end.
  const size_t got = fread(buffer_, 1, kRecordBytes, stream_);
  if (got == kRecordBytes) {
    *record = DecodeRecord(buffer_);
    offset_ += kRecordBytes;
    return ReadResult::kRecord;
  }
  if (ferror(stream_)) return ReadResult::kError;
  if (got == 0) return ReadResult::kEnd;
  partialSize_ = got;
  return ReadResult::kPartial;
}

}  // namespace zvctllog
