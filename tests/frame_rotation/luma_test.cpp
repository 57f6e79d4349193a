// The five luma functions: destination indices, strides, bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_rotation/dispatch.h"
#include "tests/fakes/guarded_buffer.h"
#include "zvutils.h"

namespace {

using test_support::GuardedBuffer;

using zv::rot::LumaFn;

// Gives the 0-degree row copy the LumaFn signature so that it can sit in the same table. The
// unnamed last parameter, the pixel stride, is dropped, so a result means something only for
// sources with pixel stride 1.
void Contiguous(uint8_t *dst, const uint8_t *src, int32_t h, int32_t w, int32_t rs, int32_t) {
  RotateYPlaneBy0DegreesContigous(dst, src, h, w, rs);
}

struct LumaCase {
  const char *name;
  LumaFn fn;
  const char *expected;  // the 2 x 3 worked example: rows "abc", "def"
};

// A quarter turn of the 2 x 3 plane gives 3 rows of 2. At 90 each output row is a source column
// read bottom to top: "da", "eb", "fc". At 270 the columns go right to left, each read top to
// bottom: "cf", "be", "ad".
const LumaCase kWorkedExample[] = {
    {"0", RotateYPlaneBy0Degrees, "abcdef"},
    {"90", RotateYPlaneBy90Degrees, "daebfc"},
    {"180", RotateYPlaneBy180Degrees, "fedcba"},
    {"270", RotateYPlaneBy270Degrees, "cfbead"},
    {"0rows", Contiguous, "abcdef"},
};

// Runs fn into a buffer four '#' bytes longer than the plane and returns only the plane. For 2 x
// 3, bytes 6 to 9 must still be '#'. Neither h nor w may be negative, since the product is cast to
// size_t.
std::string RunLuma(LumaFn fn, const std::vector<uint8_t> &src, int32_t h, int32_t w, int32_t rs,
                    int32_t ps) {
  std::string dst(static_cast<size_t>(h * w) + 4, '#');
  fn(reinterpret_cast<uint8_t *>(&dst[0]), src.data(), h, w, rs, ps);
  EXPECT_EQ(dst.substr(static_cast<size_t>(h * w)), "####") << "wrote past the plane";
  return dst.substr(0, static_cast<size_t>(h * w));
}

TEST(RotateYPlane, WorkedExampleAtEveryAngle) {
  // Row stride 4: the fourth byte of each row ('x') is never read.
  const std::vector<uint8_t> packed = {'a', 'b', 'c', 'x', 'd', 'e', 'f', 'x'};
  // Pixel stride 2, row stride 7: samples at 0, 2, 4 and 7, 9, 11.
  const std::vector<uint8_t> spaced = {'a', 'x', 'b', 'x', 'c', 'x', 'x',
                                       'd', 'x', 'e', 'x', 'f', 'x'};
  for (const auto &c : kWorkedExample) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunLuma(c.fn, packed, 2, 3, 4, 1), c.expected);
    // Without a pixel stride the row copy would take "axb" and "dxe" from the spaced source.
    if (c.fn != Contiguous) {
      EXPECT_EQ(RunLuma(c.fn, spaced, 2, 3, 7, 2), c.expected);
    }
  }
}

TEST(RotateYPlane, NegativeRowStrideWalksRowsUpwards) {
  // The source pointer at the last stored row with a negative stride reads
  // the stored rows bottom-up: "def" is row 0.
  const std::vector<uint8_t> stored = {'d', 'e', 'f', 'x', 'a', 'b', 'c', 'x'};
  // Row 0 starts here, at 'a'; row 1 is four bytes back, at 'd'. The logical plane is therefore
  // the worked example again and the same expected strings hold.
  const uint8_t *lastRow = stored.data() + 4;
  for (const auto &c : kWorkedExample) {
    SCOPED_TRACE(c.name);
    std::string dst(6, '#');
    c.fn(reinterpret_cast<uint8_t *>(&dst[0]), lastRow, 2, 3, -4, 1);
    EXPECT_EQ(dst, c.expected);
  }
}

TEST(RotateYPlane, PixelStrideThreeSkipsTheBytesBetween) {
  // Sample (i, j) lies at 9 * i + 3 * j, so 'e' is at 12; an 'x' in a result means a filler byte
  // was read.
  std::vector<uint8_t> src(3 * 9, 'x');
  const char *samples = "abcdefghi";
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) src[i * 9 + j * 3] = samples[i * 3 + j];
  EXPECT_EQ(RunLuma(RotateYPlaneBy0Degrees, src, 3, 3, 9, 3), "abcdefghi");
  EXPECT_EQ(RunLuma(RotateYPlaneBy90Degrees, src, 3, 3, 9, 3), "gdahebifc");
  EXPECT_EQ(RunLuma(RotateYPlaneBy180Degrees, src, 3, 3, 9, 3), "ihgfedcba");
  EXPECT_EQ(RunLuma(RotateYPlaneBy270Degrees, src, 3, 3, 9, 3), "cfibehadg");
}

TEST(RotateYPlane, OnePixelPlaneWritesOneByte) {
  const std::vector<uint8_t> src = {'q'};
  for (const auto &c : kWorkedExample) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunLuma(c.fn, src, 1, 1, 1, 1), "q");
  }
}

TEST(RotateYPlane, EmptyOrNegativeSizeWritesNothing) {
  const std::vector<uint8_t> src(64, 'z');
  // RunLuma can't serve here: a negative h * w would wrap in its size_t arithmetic. A fixed
  // 32-byte buffer is compared whole instead.
  const int32_t sizes[][2] = {{0, 4}, {4, 0}, {-1, 4}, {4, -3}, {0, 0}};
  for (const auto &c : kWorkedExample) {
    for (const auto &s : sizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
      std::string dst(32, '#');
      c.fn(reinterpret_cast<uint8_t *>(&dst[0]), src.data(), s[0], s[1], 8, 1);
      EXPECT_EQ(dst, std::string(32, '#'));
    }
  }
}

TEST(RotateYPlane, HalfTurnStaysWithinThePlane) {
  // The destination sits between two inaccessible pages, so a write one
  // byte outside it faults; the source too, against its end.
  constexpr int32_t h = 7, w = 13, rs = 16;
  GuardedBuffer dstBefore(h * w, GuardedBuffer::Guard::kBefore);
  GuardedBuffer dstAfter(h * w, GuardedBuffer::Guard::kAfter);
  // The last row ends at its last sample, without padding: 6 * 16 + 13 = 109 bytes. Reading a full
  // stride there would run past the end.
  GuardedBuffer src((h - 1) * rs + w, GuardedBuffer::Guard::kAfter);
  // The factor 7 is odd, so these 109 bytes all differ modulo 256 and a misplaced sample can't
  // match by chance.
  for (size_t k = 0; k < src.size(); ++k) src.data()[k] = static_cast<uint8_t>(k * 7 + 1);
  RotateYPlaneBy180Degrees(dstBefore.data(), src.data(), h, w, rs, 1);
  RotateYPlaneBy180Degrees(dstAfter.data(), src.data(), h, w, rs, 1);
  for (auto *dst : {dstBefore.data(), dstAfter.data()}) {
    EXPECT_EQ(dst[0], src.data()[(h - 1) * rs + w - 1]);  // last sample first
    EXPECT_EQ(dst[h * w - 1], src.data()[0]);             // first sample last
    // Output row 1, column 2 comes from source row 5, column 10, which checks the row stride away
    // from the corners.
    EXPECT_EQ(dst[w + 2], src.data()[(h - 2) * rs + (w - 3)]);
  }
}

TEST(RotateYPlane, QuarterTurnsUndoEachOther) {
  constexpr int32_t h = 5, w = 3;
  std::vector<uint8_t> src(h * w);
  for (size_t k = 0; k < src.size(); ++k) src[k] = static_cast<uint8_t>('A' + k);
  std::vector<uint8_t> turned(h * w), back(h * w);
  // With h and w unequal, the way back must swap them and use h as its row stride.
  RotateYPlaneBy90Degrees(turned.data(), src.data(), h, w, w, 1);
  // The turned plane is w rows of h bytes.
  RotateYPlaneBy270Degrees(back.data(), turned.data(), w, h, h, 1);
  EXPECT_EQ(back, src);
  RotateYPlaneBy270Degrees(turned.data(), src.data(), h, w, w, 1);
  RotateYPlaneBy90Degrees(back.data(), turned.data(), w, h, h, 1);
  EXPECT_EQ(back, src);
}

}  // namespace
