// RotateYUVPlanesByMountAngle: luma by angle, the chroma area and row stride
// it records, the chroma it hands on, and the order of the traces.
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/fakes/library_fixture.h"
#include "tests/frame_rotation/chroma_source.h"

namespace {

using rotation_test::ChromaSource;
using rotation_test::Expected;
using rotation_test::ExpectedRows;
using rotation_test::kFill;
using rotation_test::Layout;

// Each luma row carries one byte of padding at pixel stride 1, so taking the width for the row
// stride would give wrong samples.
constexpr int32_t kHeight = 3, kWidth = 5, kYRowStride = 6;
constexpr size_t kFrameBytes = 27;  // 15 luma + 2 * 3 * 2 chroma

// Destination index of luma sample (i, j) of an h x w plane, by angle.
size_t LumaIndex(int32_t angle, int i, int j, int h, int w) {
  // For 3 x 5, sample (0, 0) lands at 0 + 2 = 2 for 90 degrees, 2 * 5 + 4 = 14 for 180 and 4 * 3 +
  // 0 = 12 for 270. Quarter turns use h as the row length.
  switch (angle) {
    case 90:
      return j * h + (h - 1 - i);
    case 180:
      return (h - 1 - i) * w + (w - 1 - j);
    case 270:
      return (w - 1 - j) * h + i;
    default:
      return i * w + j;
  }
}

// Holds the luma plane that its records point into; MakeLuma must run before Desc, because it may
// move the buffer and sets the strides Desc copies.
class DriverTest : public LibraryTest {
 protected:
  // Luma sample (i, j) is 'a' + 5i + j, stored at pixel stride ps.
  void MakeLuma(int32_t ps) {
    yPs_ = ps;
    // At pixel stride 2 a row has 2 * 5 + 1 = 11 bytes. Padding and the gaps between samples hold
    // 0xEE, which lies outside the sample range 'a' to 'o', so a byte taken from the wrong place
    // shows up.
    yRs_ = ps == 1 ? kYRowStride : ps * kWidth + 1;
    luma_.assign(static_cast<size_t>(kHeight * yRs_), 0xEE);
    for (int i = 0; i < kHeight; ++i)
      for (int j = 0; j < kWidth; ++j)
        luma_[i * yRs_ + j * ps] = static_cast<uint8_t>('a' + 5 * i + j);
  }

  // The record borrows the chroma planes too, so the ChromaSource must outlive it.
  RotateFrameDesc Desc(const ChromaSource &chroma) const {
    return rotation_test::FrameDesc(kHeight, kWidth, {luma_.data(), yPs_, yRs_}, chroma.Planes());
  }

  static std::vector<uint8_t> ExpectedLuma(int32_t angle) {
    // Angles other than the three turns give the unturned plane; rows are packed without padding.
    const int32_t used = angle == 90 || angle == 180 || angle == 270 ? angle : 0;
    std::vector<uint8_t> out(kHeight * kWidth);
    for (int i = 0; i < kHeight; ++i)
      for (int j = 0; j < kWidth; ++j)
        out[LumaIndex(used, i, j, kHeight, kWidth)] = static_cast<uint8_t>('a' + 5 * i + j);
    return out;
  }

  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto &l : fake::LogLinesWithTag("REVIZE")) out.push_back(l.message);
    return out;
  }

  std::vector<uint8_t> luma_;
  int32_t yPs_ = 1, yRs_ = kYRowStride;
};

TEST_F(DriverTest, WholeFrameAtEveryAngle) {
  const ChromaSource chroma(Layout::kNv12, kHeight, kWidth);
  for (int32_t ps : {1, 2}) {
    MakeLuma(ps);
    for (int32_t angle : {0, 90, 180, 270, 45, 360, -90}) {
      SCOPED_TRACE("pixel stride " + std::to_string(ps) + " angle " + std::to_string(angle));
      std::vector<uint8_t> out(kFrameBytes + 8, kFill);
      RotateFrameDesc d = Desc(chroma);
      RotateYUVPlanesByMountAngle(out.data(), &d, angle);

      const bool quarter = angle == 90 || angle == 270;
      // Chroma follows the 3 * 5 luma bytes directly; its rows are 2 * 2 = 4 bytes after a quarter
      // turn and 2 * 3 = 6 otherwise.
      EXPECT_EQ(d.pDstChroma, out.data() + 15);
      EXPECT_EQ(d.dstChromaRowStride, quarter ? 4 : 6);
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 15), ExpectedLuma(angle));
      const int32_t chromaAngle = quarter || angle == 180 ? angle : 0;
      EXPECT_EQ(std::vector<uint8_t>(out.begin() + 15, out.begin() + kFrameBytes),
                Expected(ExpectedRows(chromaAngle, kHeight, kWidth), quarter ? 4 : 6));
      EXPECT_EQ(std::vector<uint8_t>(out.begin() + kFrameBytes, out.end()),
                std::vector<uint8_t>(8, kFill));
    }
  }
}

TEST_F(DriverTest, PlanarAndNv21ChromaAreLeftToTheCaller) {
  MakeLuma(1);
  for (Layout layout : {Layout::kPlanar, Layout::kNv21}) {
    const ChromaSource chroma(layout, kHeight, kWidth);
    for (int32_t angle : {0, 90, 180, 270}) {
      SCOPED_TRACE(angle);
      std::vector<uint8_t> out(kFrameBytes, kFill);
      RotateFrameDesc d = Desc(chroma);
      RotateYUVPlanesByMountAngle(out.data(), &d, angle);
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 15), ExpectedLuma(angle));
      EXPECT_EQ(std::vector<uint8_t>(out.begin() + 15, out.end()), std::vector<uint8_t>(12, kFill));
      // The record still says where the chroma belongs, so the caller has what it needs to fill
      // the area in.
      EXPECT_EQ(d.pDstChroma, out.data() + 15);
      EXPECT_EQ(d.dstChromaRowStride, angle == 90 || angle == 270 ? 4 : 6);
    }
  }
}

TEST_F(DriverTest, EmptyFrameStillSetsTheRecordAndTraces) {
  StartLogging(0x10, /*mirror=*/true);
  MakeLuma(1);
  const ChromaSource chroma(Layout::kNv12, kHeight, kWidth);
  struct Case {
    int32_t height, width, angle;
    ptrdiff_t chromaOffset;
    int32_t chromaStride;
  };
  // The luma area is empty, so the chroma starts at offset 0. The stride still follows the
  // rounded-up half of the side that forms the row: height 3 gives 4 at 90 degrees, width 5 gives
  // 6 at 180, and a side of 0 gives 0.
  const Case cases[] = {{3, 0, 0, 0, 0}, {3, 0, 90, 0, 4}, {0, 5, 270, 0, 0}, {0, 5, 180, 0, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    fake::Reset();
    std::vector<uint8_t> out(kFrameBytes, kFill);
    RotateFrameDesc d = Desc(chroma);
    // The planes stay those of the full frame; only the size in the record is made empty.
    d.height = c.height;
    d.width = c.width;
    RotateYUVPlanesByMountAngle(out.data(), &d, c.angle);
    EXPECT_EQ(out, std::vector<uint8_t>(kFrameBytes, kFill));
    EXPECT_EQ(d.pDstChroma, out.data() + c.chromaOffset);
    EXPECT_EQ(d.dstChromaRowStride, c.chromaStride);
    const auto lines = Lines();
    // A driver line and a layout line are due at each angle; the half turn adds a third.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "H263 RotateYUVPlanesByMountAngle: " + std::to_string(c.angle));
  }
}

TEST_F(DriverTest, DriverTraceComesFirstThenLayoutThenHalfTurn) {
  MakeLuma(1);
  const ChromaSource nv12(Layout::kNv12, kHeight, kWidth);
  const ChromaSource planar(Layout::kPlanar, kHeight, kWidth);
  const ChromaSource nv21(Layout::kNv21, kHeight, kWidth);
  struct Case {
    const ChromaSource *chroma;
    int32_t angle;
    std::vector<std::string> lines;
  };
  const std::string generic = "H263 RoatateUVPlane:NV21 : Generic data copying into NV21";
  const Case cases[] = {
      {&nv12,
       180,
       {"H263 RotateYUVPlanesByMountAngle: 180", generic,
        "RotateUVPlaneBy180Degrees width 5, height 3"}},
      {&nv12, -90, {"H263 RotateYUVPlanesByMountAngle: -90", generic}},
      {&planar,
       180,
       {"H263 RotateYUVPlanesByMountAngle: 180",
        "H263 RoatateUVPlane:NV21 : input data was I420/YV12 or similar"}},
      {&nv21,
       90,
       {"H263 RotateYUVPlanesByMountAngle: 90",
        "H263 RoatateUVPlane: NV21 cb/cr planes happened to be laid out in same"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    StartLogging(0x10, /*mirror=*/true);
    std::vector<uint8_t> out(kFrameBytes, kFill);
    RotateFrameDesc d = Desc(*c.chroma);
    RotateYUVPlanesByMountAngle(out.data(), &d, c.angle);
    EXPECT_EQ(Lines(), c.lines);
    const auto sends = fake::DiagSends();
    ASSERT_EQ(sends.size(), c.lines.size());
    EXPECT_EQ(fake::QuotedText(sends[0]), "H263 RotateYUVPlanesByMountAngle: %d");
    EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), gettid(), c.angle}));
  }

  // With priority bit 16 clear nothing is traced and the frame is still made.
  StartLogging(0x02, /*mirror=*/true);
  std::vector<uint8_t> out(kFrameBytes, kFill);
  RotateFrameDesc d = Desc(nv12);
  RotateYUVPlanesByMountAngle(out.data(), &d, 90);
  EXPECT_TRUE(fake::DiagSends().empty());
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 15), ExpectedLuma(90));
}

}  // namespace
