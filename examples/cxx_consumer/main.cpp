// Turns a 4 x 2 NV12 frame by 270 degrees into NV21 and writes one
// control-log record, checking both against what the header promises.
#include <stdio.h>
#include <unistd.h>
#include <zvutils.h>

#include <array>
#include <cstdint>

namespace {

int Fail(const char *what) {
  fprintf(stderr, "cxx_consumer: %s\n", what);
  return 1;
}

int32_t Le32(const std::array<uint8_t, 32> &r, int field) {
  const uint8_t *p = &r[4 * field];
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

}  // namespace

int main() {
  // Luma rows 1 2 3 4 and 5 6 7 8; one row of Cb, Cr pairs: 10 11, 12 13.
  const std::array<uint8_t, 12> frame = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
  const std::array<uint8_t, 12> expected = {4, 8, 3, 7, 2, 6, 1, 5, 13, 12, 11, 10};
  std::array<uint8_t, 12> nv21{};
  RotateFrameDesc desc{};
  desc.height = 2;
  desc.width = 4;
  desc.pSrcY = frame.data();
  desc.yPixelStride = 1;
  desc.yRowStride = 4;
  desc.pSrcCb = frame.data() + 8;
  desc.cbPixelStride = 2;
  desc.cbRowStride = 4;
  desc.pSrcCr = frame.data() + 9;
  desc.crPixelStride = 2;
  desc.crRowStride = 4;
  // NV12-ordered chroma is interleaved by the driver itself.
  RotateYUVPlanesByMountAngle(nv21.data(), &desc, 270);
  if (nv21 != expected) return Fail("unexpected NV21 bytes");

  FILE *log = tmpfile();
  if (log == nullptr) return Fail("no temporary file");
  fpControlLogs = log;
  zvControlLogging(1, -2, 3, -4, 5);
  fpControlLogs = nullptr;
  std::array<uint8_t, 32> record{};
  rewind(log);
  const size_t got = fread(record.data(), 1, record.size(), log);
  fclose(log);
  if (got != record.size()) return Fail("control-log record is not 32 bytes");
  if (Le32(record, 1) != getpid() || Le32(record, 3) != 1 || Le32(record, 4) != -2 ||
      Le32(record, 7) != 5) {
    return Fail("unexpected control-log record");
  }
  printf("cxx_consumer: NV12 frame turned by 270 degrees and a control-log record as expected\n");
  return 0;
}
